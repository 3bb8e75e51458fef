/* The message suite, "OfxMessageSuite" versions 1 and 2 (version 2 begins with version 1). */
#ifndef LX_OFX_MESSAGE_H
#define LX_OFX_MESSAGE_H

#include "ofx/ofx_core.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lets a plug-in show or log a printf-style message through the host, with a type string choosing
   the kind. */
#define kOfxMessageSuite "OfxMessageSuite"

#define kOfxMessageFatal "OfxMessageFatal"
#define kOfxMessageError "OfxMessageError"
#define kOfxMessageWarning "OfxMessageWarning"
#define kOfxMessageMessage "OfxMessageMessage"
#define kOfxMessageLog "OfxMessageLog"
#define kOfxMessageQuestion "OfxMessageQuestion"

typedef struct OfxMessageSuiteV1 {
  /* The arguments after format must match its conversions; pass outside text through "%s" so that
     a percent sign in it is not read as one. */
  OfxStatus (*message)(void* handle, const char* messageType, const char* messageId, const char* format, ...);
} OfxMessageSuiteV1;

/* Since message stays first, this table can also be read as version 1; a persistent message stays
   until cleared. */
typedef struct OfxMessageSuiteV2 {
  OfxStatus (*message)(void* handle, const char* messageType, const char* messageId, const char* format, ...);
  OfxStatus (*setPersistentMessage)(void* handle, const char* messageType, const char* messageId, const char* format,
                                    ...);
  OfxStatus (*clearPersistentMessage)(void* handle);
} OfxMessageSuiteV2;

#ifdef __cplusplus
}
#endif

#endif
