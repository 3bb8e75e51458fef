// A host that loaded another plug-in of the same framework first, with RTLD_GLOBAL, before
// scanning ours: our discovery must still call our own factory. Its own executable, so the
// decoy is in the process before the bundle is ever opened.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "ofx_sim_host.h"

namespace lx1::sim {
namespace {

TEST(OfxDecoy, OwnFactoryIsCalledWhenAnotherLibraryExportsItsName) {
  void* decoy = dlopen(LX_OFX_DECOY_PATH, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(decoy, nullptr) << dlerror();
  ASSERT_NE(dlsym(RTLD_DEFAULT, "create_ccomponent"), nullptr);
  {
    ofx_host host;
    ASSERT_TRUE(host.open(built_plugin_path())) << host.error();
    ASSERT_NE(host.plugin(), nullptr);
    EXPECT_TRUE(host.start());
    auto e = host.new_instance();
    ASSERT_TRUE(e);
    EXPECT_EQ(host.create(e), kOfxStatOK);
    EXPECT_EQ(host.destroy(e), kOfxStatOK);
    EXPECT_TRUE(host.violations().empty());
  }
  dlclose(decoy);
}

}  // namespace
}  // namespace lx1::sim
