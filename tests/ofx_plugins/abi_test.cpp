// Our OpenFX declarations against the public 1.x layout on LP64 Linux: sizes, offsets and
// the suites' slot counts that any host relies on.
#include <gtest/gtest.h>

#include <cstddef>

#include "ofx/ofx_image_effect.h"
#include "ofx/ofx_interact.h"
#include "ofx/ofx_memory.h"
#include "ofx/ofx_message.h"
#include "ofx/ofx_multithread.h"
#include "ofx/ofx_param.h"
#include "ofx/ofx_property.h"

namespace {

// Pins the binary interface by comparing sizes, offsets and status numbers with literals, without
// loading a plug-in. The three tests are independent: plain structs, suite function tables, then
// status codes. A mismatch means that a host built against the public headers would read the wrong
// bytes or call the wrong slot.
TEST(OfxAbi, StructLayouts) {
  EXPECT_EQ(sizeof(OfxHost), 16u);
  EXPECT_EQ(offsetof(OfxHost, fetchSuite), 8u);
  EXPECT_EQ(sizeof(OfxPlugin), 48u);
  // The int takes bytes 8 to 11 and four bytes of padding follow, because the next pointer must
  // start at a multiple of 8, hence 16.
  EXPECT_EQ(offsetof(OfxPlugin, apiVersion), 8u);
  EXPECT_EQ(offsetof(OfxPlugin, pluginIdentifier), 16u);
  EXPECT_EQ(offsetof(OfxPlugin, pluginVersionMajor), 24u);
  EXPECT_EQ(offsetof(OfxPlugin, pluginVersionMinor), 28u);
  EXPECT_EQ(offsetof(OfxPlugin, setHost), 32u);
  EXPECT_EQ(offsetof(OfxPlugin, mainEntry), 40u);
  EXPECT_EQ(sizeof(OfxRectI), 16u);
  EXPECT_EQ(sizeof(OfxRectD), 32u);
  EXPECT_EQ(sizeof(OfxPointD), 16u);
  EXPECT_EQ(sizeof(OfxRangeD), 16u);
  EXPECT_EQ(sizeof(OfxRGBAColourF), 16u);
  // Three 16-bit channels need only 2-byte alignment, so no padding rounds 6 up to 8.
  EXPECT_EQ(sizeof(OfxRGBColourS), 6u);
  EXPECT_EQ(sizeof(OfxRGBColourD), 24u);
}

TEST(OfxAbi, SuiteSlots) {
  // A suite is a table of function pointers, so its size gives the slot count: 18 slots are 144
  // bytes. Two swapped slots would keep that size, which is why some offsets are checked too.
  EXPECT_EQ(sizeof(OfxPropertySuiteV1), 18 * sizeof(void*));
  EXPECT_EQ(sizeof(OfxImageEffectSuiteV1), 13 * sizeof(void*));
  EXPECT_EQ(sizeof(OfxParameterSuiteV1), 18 * sizeof(void*));
  EXPECT_EQ(sizeof(OfxMemorySuiteV1), 2 * sizeof(void*));
  EXPECT_EQ(sizeof(OfxMultiThreadSuiteV1), 9 * sizeof(void*));
  EXPECT_EQ(sizeof(OfxMessageSuiteV1), 1 * sizeof(void*));
  EXPECT_EQ(sizeof(OfxMessageSuiteV2), 3 * sizeof(void*));
  EXPECT_EQ(sizeof(OfxInteractSuiteV1), 3 * sizeof(void*));
  // A few slots whose place is easy to get wrong.
  EXPECT_EQ(offsetof(OfxPropertySuiteV1, propGetPointer), 8 * sizeof(void*));
  EXPECT_EQ(offsetof(OfxPropertySuiteV1, propGetDimension), 17 * sizeof(void*));
  EXPECT_EQ(offsetof(OfxImageEffectSuiteV1, abort), 8 * sizeof(void*));
  EXPECT_EQ(offsetof(OfxParameterSuiteV1, paramGetNumKeys), 10 * sizeof(void*));
  EXPECT_EQ(offsetof(OfxParameterSuiteV1, paramEditEnd), 17 * sizeof(void*));
  EXPECT_EQ(offsetof(OfxMultiThreadSuiteV1, mutexTryLock), 8 * sizeof(void*));
}

TEST(OfxAbi, StatusValues) {
  const int values[] = {kOfxStatOK,        kOfxStatFailed,   kOfxStatErrUnknown,   kOfxStatErrMissingHostFeature,
                        kOfxStatErrMemory, kOfxStatErrValue, kOfxStatReplyDefault, kOfxStatErrImageFormat};
  // Paired with values by position, so both lists must keep the same order and length: index 4
  // expects kOfxStatErrMemory to be 8.
  const int expected[] = {0, 1, 3, 4, 8, 11, 14, 1000};
  for (size_t k = 0; k < std::size(values); ++k) EXPECT_EQ(values[k], expected[k]);
}

}  // namespace
