#include "lx1/product_view.h"

#include <atomic>

namespace lx1 {
namespace {

// Constant-initialised, so a maker installed during static initialisation is never lost.
std::atomic<view_maker> maker_in_place{nullptr};

}  // namespace

view_maker install_view_maker(view_maker maker) { return maker_in_place.exchange(maker); }

view_maker installed_view_maker() { return maker_in_place.load(); }

}  // namespace lx1
