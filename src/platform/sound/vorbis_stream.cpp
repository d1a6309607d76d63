/*
 * Decodes Ogg Vorbis into 16-bit samples through libvorbisfile, whose types stay hidden in Impl.
 * Open hands the caller's functions to the decoder; until it succeeds, and again after Clear, the
 * other calls report zero, false or kError.
 */
#include "platform/sound/vorbis_stream.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <type_traits>

static_assert(std::is_same_v<ogg_int64_t, int64_t>, "VorbisIo::seek must match the decoder's callback");

namespace snd {

struct VorbisStream::Impl {
  OggVorbis_File file{};
  bool open = false;
};

VorbisStream::VorbisStream() : impl_(new Impl) {}
VorbisStream::~VorbisStream() {
  Clear();
  delete impl_;
}

bool VorbisStream::Open(void* source, const VorbisIo& io) {
  Clear();
  ov_callbacks cb;
  cb.read_func = io.read;
  cb.seek_func = io.seek;
  cb.close_func = io.close;
  cb.tell_func = io.tell;
  // On failure the decoder does not call the close function, so the source remains the caller's to
  // close.
  if (ov_open_callbacks(source, &impl_->file, nullptr, 0, cb) != 0) return false;
  impl_->open = true;
  return true;
}

bool VorbisStream::IsOpen() const { return impl_->open && impl_->file.datasource != nullptr; }

void VorbisStream::Clear() {
  // ov_clear is run only on a file that opened, and once per opening.
  if (impl_->open) ov_clear(&impl_->file);
  impl_->open = false;
}

int VorbisStream::Channels() const {
  if (!impl_->open) return 0;
  vorbis_info* vi = ov_info(&impl_->file, -1);
  return vi ? vi->channels : 0;
}

int VorbisStream::Rate() const {
  if (!impl_->open) return 0;
  vorbis_info* vi = ov_info(&impl_->file, -1);
  return vi ? int(vi->rate) : 0;
}

long VorbisStream::Read(void* dst, int bytes) {
  if (!impl_->open) return kError;
  int section = 0;
  // The arguments after the size ask for little-endian, two-byte, signed samples. One call may
  // return far less than was asked, so filling a buffer takes a loop.
  long n = ov_read(&impl_->file, static_cast<char*>(dst), bytes, 0, 2, 1, &section);
  if (n >= 0) return n;
  return n == OV_HOLE ? kHole : kError;
}

bool VorbisStream::SeekStart() { return impl_->open && ov_time_seek(&impl_->file, 0.0) == 0; }

}  // namespace snd
