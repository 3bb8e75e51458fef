#pragma once
// A control: a view with a value, a tag and a listener that hears of changes and of the
// begin and end of each edit gesture.
#include <cstdint>

#include "kit/view.h"

namespace lx1::kit {

class CControl;

class IControlListener {
 public:
  virtual ~IControlListener() = default;
  virtual void valueChanged(CControl* control) = 0;
  virtual void controlBeginEdit(CControl* control) { (void)control; }
  virtual void controlEndEdit(CControl* control) { (void)control; }
  virtual void controlTagWillChange(CControl* control) { (void)control; }
  virtual void controlTagDidChange(CControl* control) { (void)control; }
};

class CControl : public CView {
 public:
  CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1, CBitmap* background = nullptr);
  ~CControl() override;

  // The modifier keys that, with a left click, set a control to its default value.
  static int32_t kDefaultValueModifier;

  virtual void setValue(float value);  // clamped to min..max
  float getValue() const { return value_; }
  virtual void setValueNormalized(float normalized);
  virtual float getValueNormalized() const;
  virtual void setMin(float v) { min_ = v; }
  float getMin() const { return min_; }
  virtual void setMax(float v) { max_ = v; }
  float getMax() const { return max_; }
  float getRange() const { return max_ - min_; }
  virtual void setDefaultValue(float v) { default_ = v; }
  float getDefaultValue() const { return default_; }
  virtual void setWheelInc(float v) { wheelInc_ = v; }
  float getWheelInc() const { return wheelInc_; }
  virtual void bounceValue();  // brings the value back into min..max

  virtual void setTag(int32_t tag);
  int32_t getTag() const { return tag_; }
  virtual void setListener(IControlListener* l) { listener_ = l; }
  IControlListener* getListener() const { return listener_; }

  // Tells the listener; the kit's mouse handling calls these.
  virtual void valueChanged();
  virtual void beginEdit();
  virtual void endEdit();
  bool isEditing() const { return editing_ > 0; }
  int32_t getEditing() const { return editing_; }

  // A left click with kDefaultValueModifier: the value becomes the default as one gesture.
  // True when it did.
  virtual bool checkDefaultValue(const CButtonState& buttons);

  bool isDirty() const;
  void setDirty(bool state = true) override;

 protected:
  IControlListener* listener_;
  int32_t tag_;
  float value_ = 0.f;
  float oldValue_ = 1.f;
  float default_ = 0.5f;
  float min_ = 0.f;
  float max_ = 1.f;
  float wheelInc_ = 0.1f;
  int32_t editing_ = 0;
};

}  // namespace lx1::kit
