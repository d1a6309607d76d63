/*
 * Runs an import function in a forked child and brings its scene back through a pipe as a flat
 * byte stream. The child serializes the scene behind a small head holding the success flag, the
 * message and the data length; the parent collects the bytes until the pipe closes or time runs
 * out, reaps the child, and only then decodes. Decoding treats the bytes as unreliable: reads are
 * bounded, and links and indices are checked before the scene is handed over. The writing and
 * reading functions must keep the same field order, since the stream carries no tags.
 */
#include "platform/mesh/x_import_child.h"
#include "platform/process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// In sanitized builds a crash in the child must not run the parent's crash reporting
// (the fuzzer would record the child's input as its own crash).
extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

namespace mesh {

namespace {

// Appends values in the machine's own byte order and struct layout, which suffices because both
// ends are the same program on either side of a fork. Vec copies elements as raw memory, so its
// element type must hold no pointers or owned storage.
struct Writer {
  std::vector<uint8_t>* out;
  void Raw(const void* p, size_t n) {
    if (n == 0) return;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out->insert(out->end(), b, b + n);
  }
  void U32(uint32_t v) { Raw(&v, 4); }
  void F64(double v) { Raw(&v, 8); }
  void Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    Raw(s.data(), s.size());
  }
  template <typename T>
  void Vec(const std::vector<T>& v) {
    U32(static_cast<uint32_t>(v.size()));
    Raw(v.data(), v.size() * sizeof(T));
  }
};

// The counterpart of Writer. The first read that does not fit clears ok, and later reads then
// yield zero or empty values, so callers can read a whole structure and test ok once at the end.
struct Reader {
  const uint8_t* p;
  size_t left;
  bool ok = true;
  bool Raw(void* dst, size_t n) {
    if (!ok || n > left) return ok = false;
    if (n == 0) return true;
    std::memcpy(dst, p, n);
    p += n;
    left -= n;
    return true;
  }
  uint32_t U32() {
    uint32_t v = 0;
    Raw(&v, 4);
    return v;
  }
  double F64() {
    double v = 0;
    Raw(&v, 8);
    return v;
  }
  std::string Str() {
    uint32_t n = U32();
    if (!ok || n > left) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return s;
  }
  template <typename T>
  void Vec(std::vector<T>* v) {
    uint32_t n = U32();
    // Widened to 64 bits so that a huge count cannot wrap the product, and tested before the
    // resize so that it cannot force a huge allocation.
    if (!ok || uint64_t(n) * sizeof(T) > left) {
      ok = false;
      return;
    }
    v->resize(n);
    Raw(v->data(), size_t(n) * sizeof(T));
  }
};

void WriteMaterial(Writer& w, const XMaterial& m) {
  w.Raw(&m.diffuse, sizeof m.diffuse);
  w.Raw(&m.specular, sizeof m.specular);
  w.Raw(&m.emissive, sizeof m.emissive);
  w.Raw(&m.power, 4);
  w.Str(m.texture);
}

}  // namespace

void SerializeScene(const XScene& s, std::vector<uint8_t>* out) {
  out->clear();
  Writer w{out};
  w.U32(static_cast<uint32_t>(s.frames.size()));
  for (const XFrame& f : s.frames) {
    w.Str(f.name);
    w.Raw(&f.transform, sizeof f.transform);
    int32_t links[3] = {f.mesh, f.firstChild, f.sibling};
    w.Raw(links, sizeof links);
  }
  w.U32(static_cast<uint32_t>(s.meshes.size()));
  for (const XMesh& m : s.meshes) {
    w.Str(m.name);
    w.Vec(m.positions);
    w.Vec(m.normals);
    w.Vec(m.texCoords);
    w.Vec(m.colors);
    w.Vec(m.indices);
    w.Vec(m.attributes);
    w.U32(static_cast<uint32_t>(m.materials.size()));
    for (const XMaterial& x : m.materials) WriteMaterial(w, x);
    w.U32(static_cast<uint32_t>(m.bones.size()));
    for (const XBone& b : m.bones) {
      w.Str(b.name);
      w.Raw(&b.offset, sizeof b.offset);
      w.Vec(b.vertices);
      w.Vec(b.weights);
    }
  }
  w.U32(static_cast<uint32_t>(s.animations.size()));
  for (const XAnimation& a : s.animations) {
    w.Str(a.name);
    w.F64(a.ticksPerSecond);
    w.F64(a.duration);
    w.U32(static_cast<uint32_t>(a.channels.size()));
    for (const XChannel& c : a.channels) {
      w.Str(c.frame);
      w.Vec(c.positions);
      w.Vec(c.scales);
      w.Vec(c.rotations);
    }
  }
}

bool DeserializeScene(const uint8_t* bytes, size_t size, XScene* out) {
  Reader r{bytes, size};
  XScene s;
  // Each element takes at least four bytes, so no count may exceed what is left / 4.
  auto count = [&]() {
    uint32_t n = r.U32();
    // With 100 bytes left, a count above 25 is refused. A failed count becomes 0, so the loops
    // that depend on it do not run.
    if (n > r.left / 4) r.ok = false;
    return r.ok ? n : 0;
  };
  s.frames.resize(count());
  for (XFrame& f : s.frames) {
    f.name = r.Str();
    r.Raw(&f.transform, sizeof f.transform);
    int32_t links[3] = {-1, -1, -1};
    r.Raw(links, sizeof links);
    f.mesh = links[0], f.firstChild = links[1], f.sibling = links[2];
  }
  s.meshes.resize(count());
  for (XMesh& m : s.meshes) {
    m.name = r.Str();
    r.Vec(&m.positions);
    r.Vec(&m.normals);
    r.Vec(&m.texCoords);
    r.Vec(&m.colors);
    r.Vec(&m.indices);
    r.Vec(&m.attributes);
    m.materials.resize(count());
    for (XMaterial& x : m.materials) {
      r.Raw(&x.diffuse, sizeof x.diffuse);
      r.Raw(&x.specular, sizeof x.specular);
      r.Raw(&x.emissive, sizeof x.emissive);
      r.Raw(&x.power, 4);
      x.texture = r.Str();
    }
    m.bones.resize(count());
    for (XBone& b : m.bones) {
      b.name = r.Str();
      r.Raw(&b.offset, sizeof b.offset);
      r.Vec(&b.vertices);
      r.Vec(&b.weights);
    }
  }
  s.animations.resize(count());
  for (XAnimation& a : s.animations) {
    a.name = r.Str();
    a.ticksPerSecond = r.F64();
    a.duration = r.F64();
    a.channels.resize(count());
    for (XChannel& c : a.channels) {
      c.frame = r.Str();
      r.Vec(&c.positions);
      r.Vec(&c.scales);
      r.Vec(&c.rotations);
    }
  }
  // Leftover bytes are refused as well, since they mean the two sides disagree about the layout.
  if (!r.ok || r.left != 0) return false;
  // Links and indices inside their arrays, so that nothing built from the scene can
  // index past them.
  const int nf = s.FrameCount(), nm = static_cast<int>(s.meshes.size());
  // -1 stands for no link, so it is the one negative value let through.
  for (const XFrame& f : s.frames)
    if (f.mesh < -1 || f.mesh >= nm || f.firstChild < -1 || f.firstChild >= nf || f.sibling < -1 || f.sibling >= nf)
      return false;
  for (const XMesh& m : s.meshes) {
    const size_t nv = m.positions.size();
    // Three indices and one attribute per face. A mesh without materials is refused, so an
    // attribute has something to point at.
    if (m.indices.size() % 3 || m.attributes.size() != m.FaceCount() || m.materials.empty()) return false;
    // Optional vertex data is either absent or has exactly one entry per position.
    if ((!m.normals.empty() && m.normals.size() != nv) || (!m.texCoords.empty() && m.texCoords.size() != nv) ||
        (!m.colors.empty() && m.colors.size() != nv))
      return false;
    for (uint32_t i : m.indices)
      if (i >= nv) return false;
    for (uint32_t a : m.attributes)
      if (a >= m.materials.size()) return false;
    for (const XBone& b : m.bones) {
      if (b.vertices.size() != b.weights.size()) return false;
      for (uint32_t v : b.vertices)
        if (v >= nv) return false;
    }
  }
  // Frame links must form a tree below frame 0: every frame reached once.
  std::vector<char> seen(nf, 0);
  // An explicit stack keeps a long sibling chain from becoming deep recursion. A cycle ends at the
  // first frame met again: if frame 1 names itself as sibling, its second visit returns false.
  std::vector<int> stack;
  if (nf > 0) stack.push_back(0);
  while (!stack.empty()) {
    int f = stack.back();
    stack.pop_back();
    if (seen[f]) return false;
    seen[f] = 1;
    if (s.frames[f].sibling >= 0) stack.push_back(s.frames[f].sibling);
    if (s.frames[f].firstChild >= 0) stack.push_back(s.frames[f].firstChild);
  }
  *out = std::move(s);
  return true;
}

ChildResult ImportInChild(ImportFunction read, const void* bytes, size_t size, int timeoutMs, XScene* out,
                          std::string* message) {
  int fds[2];
  if (pipe(fds) != 0) return ChildResult::NoProcess;
  pid_t pid;
  {
    // The child runs the importer, which allocates: no other thread of ours may be inside
    // the allocator or the driver at the moment of the fork.
    std::lock_guard<std::mutex> guard(sys::ForkGuard());
    // The guard's scope closes in both processes, so the child also releases its copy of the lock
    // before the importer starts.
    pid = fork();
  }
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return ChildResult::NoProcess;
  }
  if (pid == 0) {
    close(fds[0]);
    // The symbol is weak, so its address is null unless a sanitizer runtime provides it.
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
    XScene scene;
    std::string why;
    std::vector<uint8_t> data;
    uint8_t ok = read(bytes, size, &scene, &why) ? 1 : 0;
    if (ok) SerializeScene(scene, &data);
    std::vector<uint8_t> head;
    Writer h{&head};
    h.Raw(&ok, 1);
    h.Str(why);
    // The length lets the parent tell a complete message from a cut one. A success with an empty
    // message and 200 data bytes sends 1 + 4 + 4 + 200 = 209 bytes.
    h.U32(static_cast<uint32_t>(data.size()));
    head.insert(head.end(), data.begin(), data.end());
    size_t at = 0;
    // A pipe may accept only part of the data, so the loop continues from where the last write
    // stopped.
    while (at < head.size()) {
      ssize_t n = write(fds[1], head.data() + at, head.size() - at);
      if (n <= 0) _exit(3);
      at += static_cast<size_t>(n);
    }
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be flushed twice.
    _exit(0);
  }
  // The parent must drop its own write end, or read would never report the end of the stream after
  // the child exits.
  close(fds[1]);
  std::vector<uint8_t> got;
  bool timedOut = false;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  uint8_t buf[65536];
  // The pipe is drained before waitpid because a scene larger than the pipe's buffer would block
  // the child in write while the parent waited for it.
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed >= timeoutMs) {
      timedOut = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    // The limit covers the whole import, not each wait: with 5000 ms allowed and 1200 ms gone,
    // poll gets 3800.
    int pr = poll(&p, 1, static_cast<int>(timeoutMs - elapsed));
    if (pr < 0 && errno == EINTR) continue;
    if (pr <= 0) {
      timedOut = pr == 0;
      break;
    }
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.insert(got.end(), buf, buf + n);
  }
  close(fds[0]);
  // A killed child is still waited for below, so it leaves no zombie.
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested before the exit status, because the SIGKILL above would otherwise be reported as a
  // crash.
  if (timedOut) return ChildResult::TimedOut;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return ChildResult::Crashed;
  Reader r{got.data(), got.size()};
  uint8_t ok = 0;
  r.Raw(&ok, 1);
  std::string why = r.Str();
  uint32_t n = r.U32();
  if (!r.ok || n != r.left) return ChildResult::Crashed;
  // Passed on before the flag is tested, so the caller also gets the message of an import that
  // failed.
  if (message) *message = why;
  if (!ok) return ChildResult::ImporterFailed;
  if (!DeserializeScene(r.p, r.left, out)) return ChildResult::Crashed;
  return ChildResult::Ok;
}

}  // namespace mesh
