/* Our own C declarations of the OpenFX 1.x API: basic types, status codes, the bootstrap
   structs and the action and object-type names. Binary-compatible with the public standard
   on LP64 Linux. */
#ifndef LX_OFX_CORE_H
#define LX_OFX_CORE_H

#include <limits.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Gives a host and its plug-ins one C vocabulary: value structs, opaque handles, the bootstrap
   structs, and the status numbers and strings they exchange. The host calls the plug-in library's
   two exported functions to count its plug-ins and get an OfxPlugin for each index, passes an
   OfxHost through setHost, then drives the plug-in by sending action names to mainEntry. The
   plug-in calls back through suites obtained from fetchSuite. All of this crosses a binary
   boundary, so field order, field types and string spelling are part of the contract. */
typedef int OfxStatus;
typedef double OfxTime;

/* The structs behind these handles are only declared, so a handle can be passed on but not
   dereferenced through this header. Their distinct tags let the compiler reject a clip handle
   where a parameter handle is wanted. */
typedef struct OfxPropertySetStruct* OfxPropertySetHandle;
typedef struct OfxImageEffectStruct* OfxImageEffectHandle;
typedef struct OfxImageClipStruct* OfxImageClipHandle;
typedef struct OfxImageMemoryStruct* OfxImageMemoryHandle;
typedef struct OfxParamStruct* OfxParamHandle;
typedef struct OfxParamSetStruct* OfxParamSetHandle;
typedef struct OfxMutex* OfxMutexHandle;
typedef struct OfxInteract* OfxInteractHandle;

typedef struct OfxRangeI {
  int min, max;
} OfxRangeI;
typedef struct OfxRangeD {
  double min, max;
} OfxRangeD;
typedef struct OfxPointI {
  int x, y;
} OfxPointI;
typedef struct OfxPointD {
  double x, y;
} OfxPointD;
/* x1 and y1 included, x2 and y2 excluded. */
typedef struct OfxRectI {
  /* With the far edges excluded, width is x2 - x1: {0, 0, 1920, 1080} is 1920 by 1080 pixels and
     its last column is 1919. */
  int x1, y1, x2, y2;
} OfxRectI;
typedef struct OfxRectD {
  double x1, y1, x2, y2;
} OfxRectD;
typedef struct OfxRGBAColourB {
  unsigned char r, g, b, a;
} OfxRGBAColourB;
typedef struct OfxRGBAColourS {
  unsigned short r, g, b, a;
} OfxRGBAColourS;
typedef struct OfxRGBAColourF {
  float r, g, b, a;
} OfxRGBAColourF;
typedef struct OfxRGBAColourD {
  double r, g, b, a;
} OfxRGBAColourD;
typedef struct OfxRGBColourB {
  unsigned char r, g, b;
} OfxRGBColourB;
typedef struct OfxRGBColourS {
  unsigned short r, g, b;
} OfxRGBColourS;
typedef struct OfxRGBColourF {
  float r, g, b;
} OfxRGBColourF;
typedef struct OfxRGBColourD {
  double r, g, b;
} OfxRGBColourD;

/* These mark an open end, not a usable coordinate: test for them before doing arithmetic, since
   INT_MAX - INT_MIN overflows int. */
#define kOfxFlagInfiniteMin INT_MIN
#define kOfxFlagInfiniteMax INT_MAX

/* One function receives all actions, so action must be compared by content (strcmp), not by
   address, and handle is untyped because what it refers to depends on the action. */
typedef OfxStatus (*OfxPluginEntryPoint)(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                         OfxPropertySetHandle outArgs);
/* This names a function type, not a pointer: as a parameter it adjusts to a pointer, but a
   variable or field needs an explicit star. */
typedef void(OfxThreadFunctionV1)(unsigned int threadIndex, unsigned int threadMax, void* customArg);
typedef OfxStatus(OfxCustomParamInterpFuncV1)(OfxParamSetHandle instance, OfxPropertySetHandle inArgs,
                                              OfxPropertySetHandle outArgs);

/* fetchSuite returns an untyped table, so the caller must cast it to the struct that matches the
   name and version it asked for; the compiler cannot check this. */
typedef struct OfxHost {
  OfxPropertySetHandle host;
  const void* (*fetchSuite)(OfxPropertySetHandle host, const char* suiteName, int suiteVersion);
} OfxHost;

typedef struct OfxPlugin {
  const char* pluginApi;
  int apiVersion;
  const char* pluginIdentifier;
  unsigned int pluginVersionMajor;
  unsigned int pluginVersionMinor;
  void (*setHost)(OfxHost* host);
  OfxPluginEntryPoint mainEntry;
} OfxPlugin;

typedef int (*OfxGetNumberOfPluginsFn)(void);
/* nth counts from 0 to one less than the number of plug-ins. */
typedef OfxPlugin* (*OfxGetPluginFn)(int nth);

/* Status codes. */
#define kOfxStatOK 0
#define kOfxStatFailed ((int)1)
#define kOfxStatErrFatal ((int)2)
#define kOfxStatErrUnknown ((int)3)
#define kOfxStatErrMissingHostFeature ((int)4)
#define kOfxStatErrUnsupported ((int)5)
#define kOfxStatErrExists ((int)6)
#define kOfxStatErrFormat ((int)7)
#define kOfxStatErrMemory ((int)8)
#define kOfxStatErrBadHandle ((int)9)
#define kOfxStatErrBadIndex ((int)10)
#define kOfxStatErrValue ((int)11)
/* The three replies are answers, not errors, yet they are nonzero: a plain test for a nonzero
   status would take kOfxStatReplyDefault (14) for a failure. */
#define kOfxStatReplyYes ((int)12)
#define kOfxStatReplyNo ((int)13)
#define kOfxStatReplyDefault ((int)14)
#define kOfxStatUnlicensed ((int)15)
#define kOfxStatErrImageFormat ((int)1000)
#define kOfxStatGPUOutOfMemory ((int)1001)
#define kOfxStatGPURenderFailed ((int)1002)

/* Generic actions. */
#define kOfxActionLoad "OfxActionLoad"
#define kOfxActionDescribe "OfxActionDescribe"
#define kOfxActionUnload "OfxActionUnload"
#define kOfxActionPurgeCaches "OfxActionPurgeCaches"
#define kOfxActionSyncPrivateData "OfxActionSyncPrivateData"
#define kOfxActionCreateInstance "OfxActionCreateInstance"
#define kOfxActionDestroyInstance "OfxActionDestroyInstance"
#define kOfxActionInstanceChanged "OfxActionInstanceChanged"
#define kOfxActionBeginInstanceChanged "OfxActionBeginInstanceChanged"
#define kOfxActionEndInstanceChanged "OfxActionEndInstanceChanged"
#define kOfxActionBeginInstanceEdit "OfxActionBeginInstanceEdit"
#define kOfxActionEndInstanceEdit "OfxActionEndInstanceEdit"

/* Object types (values of kOfxPropType). */
#define kOfxTypeImageEffectHost "OfxTypeImageEffectHost"
#define kOfxTypeImageEffect "OfxTypeImageEffect"
#define kOfxTypeImageEffectInstance "OfxTypeImageEffectInstance"
#define kOfxTypeParameter "OfxTypeParameter"
#define kOfxTypeParameterInstance "OfxTypeParameterInstance"
#define kOfxTypeClip "OfxTypeClip"
#define kOfxTypeImage "OfxTypeImage"

/* Properties common to many objects. */
#define kOfxPropType "OfxPropType"
#define kOfxPropName "OfxPropName"
#define kOfxPropLabel "OfxPropLabel"
#define kOfxPropTime "OfxPropTime"
#define kOfxPropChangeReason "OfxPropChangeReason"
#define kOfxPropInstanceData "OfxPropInstanceData"
#define kOfxPropIsInteractive "OfxPropIsInteractive"
#define kOfxPropAPIVersion "OfxPropAPIVersion"
#define kOfxPropVersion "OfxPropVersion"
#define kOfxPropHostOSHandle "OfxPropHostOSHandle"
#define kOfxPluginPropFilePath "OfxPluginPropFilePath"

/* Values of kOfxPropChangeReason. */
#define kOfxChangeUserEdited "OfxChangeUserEdited"
#define kOfxChangePluginEdited "OfxChangePluginEdited"
#define kOfxChangeTime "OfxChangeTime"

#ifdef __cplusplus
}
#endif

#endif
