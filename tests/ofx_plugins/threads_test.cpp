// Render threads and the host's main thread at once: concurrent renders of two instances,
// and creation and destruction racing renders.
#include <atomic>
#include <mutex>
#include <thread>

#include "fixture.h"

namespace lx1::sim {
namespace {

class OfxThreads : public ofx_test {
 protected:
  std::shared_ptr<effect> instance_with_pattern(float shift) {
    auto e = make_instance({0, 0, 64, 48});
    auto src = e->find_clip("Source")->image;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        for (int c = 0; c < 4; ++c) src->set(x, y, c, std::fmod(shift + 0.013f * x + 0.021f * y + 0.3f * c, 1.0f));
    return e;
  }
  // Moves every continuous parameter off its default so two instances grade differently.
  void vary_parameters(const std::shared_ptr<effect>& e, double fraction) {
    for (const auto& p : e->params) {
      if (p->type != kOfxParamTypeDouble) continue;
      const double lo = p->props->get_double(kOfxParamPropMin), hi = p->props->get_double(kOfxParamPropMax);
      p->value = {lo + fraction * (hi - lo)};
    }
  }
};

TEST_F(OfxThreads, ConcurrentRendersOfTwoInstancesMatchTheirSerialResults) {
  auto a = instance_with_pattern(0.0f);
  auto b = instance_with_pattern(0.4f);
  vary_parameters(a, 0.3);
  vary_parameters(b, 0.7);
  const OfxRectI window{0, 0, 64, 48};
  ASSERT_EQ(host.render(a, 0.0, window), kOfxStatOK);
  ASSERT_EQ(host.render(b, 0.0, window), kOfxStatOK);
  const auto want_a = a->find_clip("Output")->image->storage;
  const auto want_b = b->find_clip("Output")->image->storage;

  std::atomic<int> mismatches{0};
  auto worker = [&](const std::shared_ptr<effect>& e, const std::vector<unsigned char>& want) {
    for (int k = 0; k < 20; ++k) {
      e->find_clip("Output")->image->fill(0, 0, 0, 0);
      if (host.render(e, 0.0, window) != kOfxStatOK || e->find_clip("Output")->image->storage != want) ++mismatches;
    }
  };
  std::thread ta(worker, a, std::cref(want_a));
  std::thread tb(worker, b, std::cref(want_b));
  ta.join();
  tb.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(host.destroy(a), kOfxStatOK);
  EXPECT_EQ(host.destroy(b), kOfxStatOK);
}

// The main thread creates and destroys instances while render threads look up theirs,
// including one that is destroyed under its feet: every render ends with 0 or 1, none
// uses a freed component.
TEST_F(OfxThreads, CreateAndDestroyRaceRenders) {
  auto steady = instance_with_pattern(0.2f);
  std::mutex slot_mutex;
  std::shared_ptr<effect> doomed;
  std::atomic<bool> done{false};
  std::atomic<int> bad_status{0};

  std::thread steady_renderer([&] {
    while (!done)
      if (host.render(steady, 0.0, {0, 0, 64, 48}) != kOfxStatOK) ++bad_status;
  });
  std::thread doomed_renderer([&] {
    while (!done) {
      std::shared_ptr<effect> e;
      {
        std::lock_guard<std::mutex> lock(slot_mutex);
        e = doomed;
      }
      if (!e) continue;
      const OfxStatus s = host.render(e, 0.0, {0, 0, 64, 48});
      if (s != kOfxStatOK && s != kOfxStatFailed) ++bad_status;
    }
  });
  for (int k = 0; k < 40; ++k) {
    auto e = instance_with_pattern(0.1f * static_cast<float>(k % 10));
    {
      std::lock_guard<std::mutex> lock(slot_mutex);
      doomed = e;
    }
    std::this_thread::yield();
    EXPECT_EQ(host.destroy(e), kOfxStatOK);
  }
  done = true;
  steady_renderer.join();
  doomed_renderer.join();
  EXPECT_EQ(bad_status.load(), 0);
  EXPECT_EQ(host.destroy(steady), kOfxStatOK);
}

}  // namespace
}  // namespace lx1::sim
