// What describe and describe-in-context publish: effect, clips and the parameter list.
#include "fixture.h"

namespace lx1::sim {
namespace {

using ::testing::ElementsAre;

// Checks the descriptors that the plug-in fills in against a separately made component, so most
// expected values come from the product and not from copies in the test. Effect-wide properties
// are read from the host's descriptor, clips and parameters from its context descriptor. The tests
// read both without describing first, so they depend on the base fixture having brought the host
// that far.
class OfxDescribe : public ofx_test {};

TEST_F(OfxDescribe, EffectIsOneFilterOnFloatRgba) {
  const auto& p = *host.descriptor().props;
  auto probe = make_probe(host);
  ASSERT_TRUE(probe);
  EXPECT_EQ(p.get_string(kOfxPropLabel), probe->get_name());
  EXPECT_EQ(p.get_string(kOfxImageEffectPluginPropGrouping), probe->get_vendor());
  // The dimension is checked beside the value because reading one entry would not reveal a second
  // context behind it.
  EXPECT_EQ(p.dimension(kOfxImageEffectPropSupportedContexts), 1);
  EXPECT_EQ(p.get_string(kOfxImageEffectPropSupportedContexts), kOfxImageEffectContextFilter);
  EXPECT_EQ(p.dimension(kOfxImageEffectPropSupportedPixelDepths), 1);
  EXPECT_EQ(p.get_string(kOfxImageEffectPropSupportedPixelDepths), kOfxBitDepthFloat);
  EXPECT_EQ(p.get_int(kOfxImageEffectPropSupportsMultipleClipDepths), 0);

  const auto& clips = host.context_descriptor().clips;
  // Stops the test here on a wrong count, since the next lines index the list. The order is part
  // of the expectation: Output first, then Source.
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0]->name, "Output");
  EXPECT_EQ(clips[1]->name, "Source");
  for (const auto& c : clips) {
    EXPECT_EQ(c->props->dimension(kOfxImageEffectPropSupportedComponents), 1);
    EXPECT_EQ(c->props->get_string(kOfxImageEffectPropSupportedComponents), kOfxImageComponentRGBA);
  }
}

TEST_F(OfxDescribe, ButtonAndStateParameterComeFirst) {
  const auto& params = host.context_descriptor().params;
  ASSERT_GE(params.size(), 2u);
  EXPECT_EQ(params[0]->name, "Open GUI");
  EXPECT_EQ(params[0]->type, kOfxParamTypePushButton);
  // With 0 here, a press of the button does not by itself ask the host for a new render.
  EXPECT_EQ(params[0]->props->get_int(kOfxParamPropEvaluateOnChange), 0);
  EXPECT_EQ(params[1]->name, "binaryStateParam");
  EXPECT_EQ(params[1]->type, kOfxParamTypeCustom);
  // Secret keeps the state out of the user's panel, while persistent makes the host save it with
  // the project. Both are needed for hidden state that survives a reload.
  EXPECT_EQ(params[1]->props->get_int(kOfxParamPropSecret), 1);
  EXPECT_EQ(params[1]->props->get_int(kOfxParamPropPersistant), 1);
}

// Each framework parameter becomes one host parameter, in list order, with its type,
// default, range, label, script name and secret flag.
TEST_F(OfxDescribe, ParameterListMirrorsTheComponent) {
  auto probe = make_probe(host);
  ASSERT_TRUE(probe);
  const auto& params = host.context_descriptor().params;
  const int32_t n = probe->get_parameter_count();
  // The 2 stands for the button and the state parameter, which have no counterpart in the
  // component. With 10 component parameters the host must hold 12. The assertion also keeps the
  // indexing in the loop within the list.
  ASSERT_EQ(params.size(), static_cast<size_t>(n) + 2);
  for (int32_t i = 0; i < n; ++i) {
    auto fp = probe->get_parameter(i);
    const value_record r = fp->get_value();
    // Component parameter 0 is compared with host entry 2, parameter 1 with entry 3, and so on, so
    // a changed order fails even when the same names are present.
    const auto& hp = *params[static_cast<size_t>(i) + 2];
    const auto& props = *hp.props;
    SCOPED_TRACE(fp->get_name());
    EXPECT_EQ(hp.name, fp->get_name());
    EXPECT_EQ(props.get_string(kOfxParamPropScriptName), fp->get_name());
    EXPECT_EQ(props.get_string(kOfxPropLabel), fp->get_name());
    const int secret = (fp->get_flags() & flag_hidden) ? 1 : 0;
    switch (r.value_type) {
      case vtype::continuous:
        EXPECT_EQ(hp.type, kOfxParamTypeDouble);
        // Exact equality is intended: the value must reach the host's double property without any
        // rounding.
        EXPECT_EQ(props.get_double(kOfxParamPropDefault), r.default_f());
        EXPECT_EQ(props.get_double(kOfxParamPropMin), r.min_f());
        EXPECT_EQ(props.get_double(kOfxParamPropMax), r.max_f());
        EXPECT_EQ(props.get_double(kOfxParamPropDisplayMin), r.min_f());
        EXPECT_EQ(props.get_double(kOfxParamPropDisplayMax), r.max_f());
        EXPECT_EQ(props.get_int(kOfxParamPropSecret), secret);
        break;
      case vtype::integral:
        EXPECT_EQ(hp.type, kOfxParamTypeInteger);
        EXPECT_EQ(props.get_int(kOfxParamPropDefault), r.default_i());
        EXPECT_EQ(props.get_int(kOfxParamPropDisplayMin), r.min_i());
        EXPECT_EQ(props.get_int(kOfxParamPropDisplayMax), r.max_i());
        EXPECT_EQ(props.get_int(kOfxParamPropSecret), secret);
        break;
      case vtype::boolean:
        EXPECT_EQ(hp.type, kOfxParamTypeBoolean);
        EXPECT_EQ(props.get_int(kOfxParamPropDefault), r.default_b() ? 1 : 0);
        EXPECT_EQ(props.get_int(kOfxParamPropSecret), secret);
        break;
      // The component keeps alpha first while the host's RGBA parameter keeps it last. A default
      // of {1.0, 0.2, 0.3, 0.4} must therefore read 0.2 at host index 0 and 1.0 at index 3.
      case vtype::color: {
        EXPECT_EQ(hp.type, kOfxParamTypeRGBA);
        const color4 d = r.default_c();
        EXPECT_EQ(props.get_double(kOfxParamPropDefault, 0), d[1]);
        EXPECT_EQ(props.get_double(kOfxParamPropDefault, 3), d[0]);
        // Colours are expected to be visible whatever the hidden flag says, so the secret value
        // computed above is not used here.
        EXPECT_EQ(props.get_int(kOfxParamPropSecret), 0);
        break;
      }
      // A value type without a case above fails the test, so a new kind of parameter cannot pass
      // unchecked.
      default:
        ADD_FAILURE() << "unexpected type " << r.value_type;
    }
  }
}

// Hosts may describe again (a reload that did not really unload the binary, or a host
// library that describes twice): the list is published once per context, never doubled.
TEST_F(OfxDescribe, SecondDescribePublishesTheSameList) {
  // The size is kept as a number, because the list itself may change when the host describes
  // again.
  const size_t first = host.context_descriptor().params.size();
  ASSERT_EQ(host.describe(), kOfxStatOK);
  // Two describes in a row before the context call: a list that grew with each describe would end
  // up longer than the first.
  ASSERT_EQ(host.describe(), kOfxStatOK);
  ASSERT_EQ(host.describe_in_context(), kOfxStatOK);
  EXPECT_EQ(host.context_descriptor().params.size(), first);
  // Creating and destroying an instance shows that the repeated description is still usable, not
  // merely of the right length.
  auto e = host.new_instance();
  EXPECT_EQ(host.create(e), kOfxStatOK);
  EXPECT_EQ(host.destroy(e), kOfxStatOK);
}

}  // namespace
}  // namespace lx1::sim
