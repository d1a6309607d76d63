// Reference counting and live-resource bookkeeping shared by the backends. A device keeps
// counts of its live resources so that Reset can refuse while default-pool ones remain;
// the counts are shared with the resources so a resource released after its device (a
// caller's mistake) still finds them.
#pragma once
#include <atomic>
#include <memory>

#include "platform/gpu/device.h"

namespace gpu {

struct LiveCounts {
  std::atomic<int> total{0};
  std::atomic<int> defaultPool{0};
};

template <class Iface>
class RefCounted : public Iface {
 public:
  RefCounted(Pool pool, std::shared_ptr<LiveCounts> counts) : pool_(pool), counts_(std::move(counts)) {
    if (counts_) {
      ++counts_->total;
      if (pool_ == Pool::Default) ++counts_->defaultPool;
    }
  }
  ~RefCounted() override {
    if (counts_) {
      --counts_->total;
      if (pool_ == Pool::Default) --counts_->defaultPool;
    }
  }
  uint32_t AddRef() override { return ++refs_; }
  uint32_t Release() override {
    uint32_t r = --refs_;
    if (r == 0) delete this;
    return r;
  }
  Pool GetPool() const override { return pool_; }

 protected:
  Pool pool_;
  std::shared_ptr<LiveCounts> counts_;
  std::atomic<uint32_t> refs_{1};
};

// Holds one reference to a resource, for the device's own bindings.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() { Reset(); }
  void Set(T* p) {
    if (p) p->AddRef();
    Reset();
    p_ = p;
  }
  void Reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace gpu
