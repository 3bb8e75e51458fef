#pragma once
#include "lx1/component.h"

// The factory every deliverable exports: a new product component, owned by the caller.
extern "C" __attribute__((visibility("default"))) lx1::icomponent_v1* create_ccomponent();
