#pragma once
// How the engine reaches the product's editor view without knowing the editor: the editor
// library installs the maker of its view here, and the view takes rendered previews through
// ipreview_sink_v1. A build without the editor makes no view.
#include <memory>

#include "lx1/view_interface.h"

namespace lx1 {

class icomponent_v1;
struct image;

// What a view offers to be handed the rendered preview.
class ipreview_sink_v1 {
 public:
  virtual void set_preview_image(const image& img) = 0;

 protected:
  ~ipreview_sink_v1() = default;  // never deleted through this interface
};

// Makes the product's editor view for a component; the view holds the owner weakly.
using view_maker = std::shared_ptr<iview_v1> (*)(std::weak_ptr<icomponent_v1> owner);

// Puts maker in place (nullptr removes it) and returns the one that was there.
view_maker install_view_maker(view_maker maker);
// The installed maker, or nullptr.
view_maker installed_view_maker();

}  // namespace lx1
