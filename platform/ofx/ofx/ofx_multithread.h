/* The multi-thread suite, "OfxMultiThreadSuite" version 1 (9 slots). */
#ifndef LX_OFX_MULTITHREAD_H
#define LX_OFX_MULTITHREAD_H

#include "ofx/ofx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lets a plug-in spread work over host threads and guard shared data with host mutexes. */
#define kOfxMultiThreadSuite "OfxMultiThreadSuite"

typedef struct OfxMultiThreadSuiteV1 {
  /* Calls func with indices 0 to threadMax - 1 and returns once all have finished, so customArg
     may live on the caller's stack. */
  OfxStatus (*multiThread)(OfxThreadFunctionV1 func, unsigned int nThreads, void* customArg);
  OfxStatus (*multiThreadNumCPUs)(unsigned int* nCPUs);
  OfxStatus (*multiThreadIndex)(unsigned int* threadIndex);
  int (*multiThreadIsSpawnedThread)(void);
  OfxStatus (*mutexCreate)(OfxMutexHandle* mutex, int lockCount);
  OfxStatus (*mutexDestroy)(const OfxMutexHandle mutex);
  OfxStatus (*mutexLock)(const OfxMutexHandle mutex);
  OfxStatus (*mutexUnLock)(const OfxMutexHandle mutex);
  /* Does not wait: a status other than kOfxStatOK means the lock is not held. */
  OfxStatus (*mutexTryLock)(const OfxMutexHandle mutex);
} OfxMultiThreadSuiteV1;

#ifdef __cplusplus
}
#endif

#endif
