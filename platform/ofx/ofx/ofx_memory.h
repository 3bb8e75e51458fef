/* The memory suite, "OfxMemorySuite" version 1 (2 slots). */
#ifndef LX_OFX_MEMORY_H
#define LX_OFX_MEMORY_H

#include "ofx/ofx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lets a plug-in take general memory from the host; blocks from memoryAlloc go back through
   memoryFree, not free(). */
#define kOfxMemorySuite "OfxMemorySuite"

typedef struct OfxMemorySuiteV1 {
  OfxStatus (*memoryAlloc)(void* handle, size_t nBytes, void** allocatedData);
  OfxStatus (*memoryFree)(void* allocatedData);
} OfxMemorySuiteV1;

#ifdef __cplusplus
}
#endif

#endif
