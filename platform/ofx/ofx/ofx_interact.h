/* The interact suite, "OfxInteractSuite" version 1 (3 slots). */
#ifndef LX_OFX_INTERACT_H
#define LX_OFX_INTERACT_H

#include "ofx/ofx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lets a plug-in that draws its own overlay ask the host, by interact handle, to swap buffers,
   redraw, or hand over the interact's property set. */
#define kOfxInteractSuite "OfxInteractSuite"

typedef struct OfxInteractSuiteV1 {
  OfxStatus (*interactSwapBuffers)(OfxInteractHandle interactInstance);
  OfxStatus (*interactRedraw)(OfxInteractHandle interactInstance);
  OfxStatus (*interactGetPropertySet)(OfxInteractHandle interactInstance, OfxPropertySetHandle* property);
} OfxInteractSuiteV1;

#ifdef __cplusplus
}
#endif

#endif
