/*
 * Creates the component for its caller, or returns null when its memory cannot be allocated.
 */
#include "effect/factory.h"

#include <new>

#include "effect/velvane.h"

extern "C" lx1::icomponent_v1* create_ccomponent() { return new (std::nothrow) lx1::velvane(); }
