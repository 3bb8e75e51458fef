// Placeholder until the colour engine lands: a bare component.
#include "effect/factory.h"

#include <new>

extern "C" lx1::icomponent_v1* create_ccomponent() { return new (std::nothrow) lx1::ccomponent_v1(); }
