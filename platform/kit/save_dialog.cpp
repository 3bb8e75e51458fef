/*
 * Asks the user where to save a file, first through a desktop chooser looked up on a search path
 * and, when none is available, through a modal dialog built from kit controls. In that dialog
 * save_dialog_state is the hub: buttons, type menu, list and keyboard hook report to it, and it
 * updates the path field and the list and sets the flag that ends the modal loop. Both ways pick
 * the starting folder alike and record the folder of an accepted path in a map shared by the
 * process under a mutex, where the next request with the same extensions finds it.
 */
#include "kit/save_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "kit/frame.h"
#include "kit/message_dialog.h"
#include "kit/option_menu.h"
#include "kit/text_button.h"
#include "kit/text_edit.h"
#include "native/file_dialog.h"
#include "native/folders.h"
#include "native/window_layer.h"

namespace lx1::kit {
namespace {

// Sizes are in units before zoom: runSaveDialog() scales the window and sets the same zoom on the
// frame. The rows use 16 + 24 + 8 + 162 + 16 + 24 = 250 of the 280 units of height, so a taller
// list needs a taller dialog.
constexpr double dialog_width = 480;
constexpr double dialog_height = 280;
constexpr double list_height = 162;  // nine rows
constexpr double margin = 16;
constexpr double row_height = 24;
constexpr double button_width = 96;

// Made on first use and handed out by reference, so setSaveDialogTurnHook() replaces it in place.
std::function<void(CFrame*)>& turn_hook() {
  static std::function<void(CFrame*)> hook;
  return hook;
}

// The folder last saved into, for each kind of file (the request's list of extensions).
std::string kind_of(const file_selector_request& request) {
  std::string kind;
  // The newline after each extension keeps the lists {"ab", "c"} and {"a", "bc"} apart. Order
  // counts too, and requests without extensions share the empty key.
  for (const CFileExtension& e : request.extensions) kind += e.getExtension() + "\n";
  return kind;
}

// Must be held for every use of last_folders(), since dialogs may run on different threads.
std::mutex& last_folders_mutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::string>& last_folders() {
  static std::map<std::string, std::string> folders;
  return folders;
}

// Returns a copy, made while the lock is held, so the caller can use it after another save has
// changed the map. Empty means nothing is recorded for this kind.
std::string last_folder(const file_selector_request& request) {
  std::lock_guard lock(last_folders_mutex());
  const auto it = last_folders().find(kind_of(request));
  return it == last_folders().end() ? std::string() : it->second;
}

void remember_folder(const file_selector_request& request, const std::string& saved_path) {
  const std::string folder = std::filesystem::path(saved_path).parent_path().string();
  // A bare file name has no folder part and leaves the earlier record as it was.
  if (folder.empty()) return;
  std::lock_guard lock(last_folders_mutex());
  last_folders()[kind_of(request)] = folder;
}

// The caller's folder; else where this kind of file was saved last; else the user's home.
std::string start_folder(const file_selector_request& request) {
  if (!request.initial_directory.empty() && native::is_folder(request.initial_directory))
    return request.initial_directory;
  // The remembered folder is tested again, because it may have been deleted or unmounted since
  // that save.
  if (const std::string last = last_folder(request); !last.empty() && native::is_folder(last)) return last;
  return native::home_folder();
}

// Adds a slash only where one is missing: "/" and "a" give "/a". An empty name gives "/home/u/",
// which is how the path field shows a folder before a file is named.
std::string join(std::string folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() != '/') folder += '/';
  return folder + name;
}

// The extension comes without its dot, and case counts: "tune.wav" ends with "wav", "tune.WAV"
// does not. The size test is strict, so a name that is nothing but ".wav" does not match.
bool ends_with_extension(const std::string& path, const std::string& extension) {
  const std::string ending = "." + extension;
  return path.size() > ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

// valueChanged() tells the controls apart by these. The path field's reports fall to the default
// case, as its text is read when it is needed.
enum tags : int32_t { tag_path = 1, tag_type, tag_save, tag_cancel };

// Empty means there is no parent, as for "/" or a plain relative name. "/home/u/" loses its
// trailing slash and gives "/home"; "/home" has its only slash at 0 and gives "/".
std::string parent_of(const std::string& folder) {
  if (folder.empty() || folder == "/") return {};
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  const std::size_t slash = f.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : f.substr(0, slash);
}

// Folds ASCII letters only, so "apple" comes before "Banana"; other bytes compare as they are.
// Names equal but for case fall back to the plain comparison, which gives them a fixed order.
bool name_before(const std::string& a, const std::string& b) {
  const auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  const std::string la = lower(a), lb = lower(b);
  return la != lb ? la < lb : a < b;
}

class save_dialog_state : public IControlListener, public IKeyboardHook {
 public:
  save_dialog_state(const file_selector_request& request, std::string folder, native::handle window)
      : request_(request), folder_(std::move(folder)), window_(window) {}

  void valueChanged(CControl* c) override {
    switch (c->getTag()) {
      case tag_save:
        // Reports with the value at one half or below are ignored, so a button going back to zero
        // does not act a second time.
        if (c->getValue() > 0.5f) save();
        break;
      case tag_cancel:
        if (c->getValue() > 0.5f) done = true;
        break;
      case tag_type:
        switch_type();
        break;
      default:
        break;
    }
  }
  // Runs as the frame's keyboard hook. 1 means the key is used up here; -1 lets it go on, which is
  // how typed characters reach the path field.
  int32_t onKeyDown(const VstKeyCode& key, CFrame*) override {
    if (menu && menu->getOpenMenu()) return -1;  // the open menu takes its own keys
    if (key.virt == VKEY_RETURN || key.virt == VKEY_ENTER) {
      // Return opens the folder selected in the list; otherwise it saves.
      const CSaveFolderList::entry* selected = list ? list->getSelectedEntry() : nullptr;
      if (selected && selected->folder)
        picked(*selected, true);
      else
        save();
    } else if (key.virt == VKEY_ESCAPE) {
      done = true;
    } else {
      // Typing goes to the name: a folder selected before no longer answers Return.
      if (list && key.character) list->select(-1);
      return -1;
    }
    return 1;
  }
  int32_t onKeyUp(const VstKeyCode&, CFrame*) override { return -1; }

  // An entry of the list selected (a single click) or opened (a double-click or Return): an
  // opened folder becomes the one the field names; a file's name is taken, and an opened
  // file is saved to.
  void picked(const CSaveFolderList::entry& e, bool open) {
    // The part after the last slash is kept while the folder changes: with "/home/u/song.wav" in
    // the field, opening "mixes" gives "/home/u/mixes/song.wav".
    if (!field) return;
    const std::string text = field->getText();
    const std::size_t slash = text.rfind('/');
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    // A single click on a folder leaves the path alone; the list has already highlighted it.
    if (e.folder && !open) return;
    if (e.folder) {
      folder_ = e.name == ".." ? parent_of(folder_) : join(folder_, e.name);
      // parent_of() answers with an empty string when there is nothing above; the root then stands
      // in, so the list has a folder to read.
      if (folder_.empty()) folder_ = "/";
      field->setText(join(folder_, name));
      refresh();
    } else {
      // The whole text is replaced, so a folder typed by hand gives way to the one the list shows.
      field->setText(join(folder_, e.name));
    }
    field->invalid();
    if (!e.folder && open) save();
  }
  void refresh() {
    if (!list) return;
    const int32_t chosen = chosen_type();
    // With no type chosen the extension is empty, and show() then lists files of every kind.
    list->show(folder_, chosen >= 0 ? request_.extensions[static_cast<std::size_t>(chosen)].getExtension() : "");
  }

  // Set by runSaveDialog() as it makes the controls, which the frame holds. menu stays null when
  // the request names no extensions.
  CTextEdit* field = nullptr;
  COptionMenu* menu = nullptr;
  CSaveFolderList* list = nullptr;
  // Polled by the modal loop. Cancel and Escape set it and leave answer as it was made, which is a
  // cancel; only save() fills answer in.
  bool done = false;
  file_selector_answer answer;

 private:
  int32_t chosen_type() const {
    if (!menu || request_.extensions.empty()) return -1;
    // The menu gets one entry for each extension, in the request's order, so its index without
    // separators is also the index into request_.extensions.
    return menu->getCurrentIndex(false);
  }
  // The path is the user's own choice; a relative one is taken from the starting folder.
  void save() {
    const std::string text = field->getText();
    const std::size_t slash = text.rfind('/');
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    // Text such as "/home/u/" names no file, so the dialog stays open. Past this point the text is
    // not empty, which front() below relies on.
    if (name.empty()) return;
    // folder_ follows the folders opened in the list, so "a.wav" typed after opening
    // "/home/u/mixes" becomes "/home/u/mixes/a.wav".
    const std::string path = text.front() == '/' ? text : join(folder_, text);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      // Replacing a file loses it: the user confirms, as the desktop choosers ask too.
      const DialogAnswer replace =
          runMessageDialog(window_, request_.title.empty() ? request_.texts.save : request_.title,
                           request_.texts.replaceQuestion(name), request_.texts.replace, request_.texts.cancel);
      native::get_window_layer().set_modal(window_);  // the box ended the dialog's modality
      // Anything but Replace goes back to the dialog with done still false, so another name can be
      // given.
      if (replace != DialogAnswer::kFirst) return;
    }
    answer.accepted = true;
    answer.files = {path};
    remember_folder(request_, path);
    // The type is reported beside the path, which keeps the name as it was typed; -1 when there is
    // no type menu.
    answer.chosen_extension = chosen_type();
    done = true;
  }
  // A name that ends with one type's extension follows the newly chosen type.
  void switch_type() {
    const int32_t chosen = chosen_type();
    if (chosen < 0 || !field) return;
    // The list changes to files of the new type even when the name below needs no change.
    refresh();
    std::string text = field->getText();
    for (const CFileExtension& e : request_.extensions) {
      if (!ends_with_extension(text, e.getExtension())) continue;
      // Cuts the extension but leaves the dot: going from "wav" to "aif", "tune.wav" becomes
      // "tune." and then "tune.aif". The first extension in the request that matches is the one
      // replaced; a name that matches none stays as typed.
      text.resize(text.size() - e.getExtension().size());
      text += request_.extensions[static_cast<std::size_t>(chosen)].getExtension();
      field->setText(text);
      field->invalid();
      return;
    }
  }
  // Held by reference, so the request must outlive the dialog; runSaveDialog() keeps both within
  // one call.
  const file_selector_request& request_;
  // The folder the list shows and the base for relative names.
  std::string folder_;
  native::handle window_;
};

}  // namespace

void setSaveDialogTurnHook(std::function<void(CFrame*)> hook) { turn_hook() = std::move(hook); }

CSaveFolderList::CSaveFolderList(const CRect& size, std::function<void(const entry&, bool)> picked)
    : CView(size), picked_(std::move(picked)) {}

const CSaveFolderList::entry* CSaveFolderList::getSelectedEntry() const {
  return selected_ >= 0 && static_cast<size_t>(selected_) < entries_.size() ? &entries_[static_cast<size_t>(selected_)]
                                                                            : nullptr;
}

// An index outside the entries counts as none. picked_ is not called, so clearing the selection
// from the keyboard hook leaves the path field alone.
void CSaveFolderList::select(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) index = -1;
  if (index == selected_) return;
  selected_ = index;
  invalid();
}

void CSaveFolderList::show(const std::string& folder, const std::string& extension) {
  folder_ = folder;
  entries_.clear();
  // Selection and scroll position belong to the old listing and would point at unrelated rows in
  // the new one.
  selected_ = -1;
  scroll_ = 0;
  // Added before the sorted groups, so it stays the first row whatever the other names are.
  if (!parent_of(folder).empty()) entries_.push_back({"..", true});
  std::vector<entry> folders, files;
  std::error_code ec;
  // The error_code forms do not throw: a folder that can't be read lists nothing, and an error on
  // the way ends the loop with the entries found so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;  // hidden, as the desktop's choosers have it
    // Kept apart from ec, which the loop tests: one entry whose type can't be read, such as a
    // broken link, must not end the listing. It is then treated as a file. A link to a folder
    // counts as a folder.
    std::error_code type_ec;
    if (it->is_directory(type_ec))
      folders.push_back({name, true});
    else if (extension.empty() || ends_with_extension(name, extension))
      files.push_back({name, false});
  }
  const auto by_name = [](const entry& a, const entry& b) { return name_before(a.name, b.name); };
  std::sort(folders.begin(), folders.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  entries_.insert(entries_.end(), folders.begin(), folders.end());
  entries_.insert(entries_.end(), files.begin(), files.end());
  invalid();
}

// The 1 leaves room for the border. Scrolled by 18, row 2 starts at 1 + 36 - 18 = 19 below the
// top. The result is not cut to the view, so draw() and onMouseDown() check that themselves.
CRect CSaveFolderList::rowRect(size_t index) const {
  const double top = viewSize_.top + 1 + static_cast<double>(index) * kRowHeight - scroll_;
  return {viewSize_.left + 1, top, viewSize_.right - 1, top + kRowHeight};
}

void CSaveFolderList::draw(CDrawContext* context) {
  context->saveGlobalState();
  context->setDrawMode(kAliasing);
  context->setFillColor(look_.fieldBackground);
  context->setFrameColor(look_.fieldFrame);
  context->drawRect(viewSize_, kDrawFilledAndStroked);
  CRect inside = viewSize_;
  inside.inset(1, 1);
  // Keeps rows that are partly scrolled out from painting over the border.
  context->setClipRect(inside);
  context->setFont(makeOwned<CFontDesc>("Arial", 12));
  for (size_t i = 0; i < entries_.size(); ++i) {
    CRect r = rowRect(i);
    if (r.bottom <= inside.top || r.top >= inside.bottom) continue;
    const entry& e = entries_[i];
    if (static_cast<int32_t>(i) == selected_) {
      context->setFillColor(look_.selectedBackground);
      context->drawRect(r, kDrawFilled);
    }
    context->setFontColor(e.folder ? look_.folderText : look_.text);
    // Indented after the highlight is drawn, so the highlight spans the full width.
    r.left += 6;
    context->drawString(e.folder ? e.name + "/" : e.name, r, kLeftText);
  }
  context->restoreGlobalState();
  setDirty(false);
}

CMouseEventResult CSaveFolderList::onMouseDown(CPoint& where, const CButtonState& buttons) {
  if (!buttons.isLeftButton()) return kMouseEventNotHandled;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (rowRect(i).pointInside(where) && viewSize_.pointInside(where)) {
      select(static_cast<int32_t>(i));
      const entry picked = entries_[i];  // opening it may list another folder
      if (picked_) picked_(picked, buttons.isDoubleClick());
      // Leaves the loop at once, since picked_ may have refilled entries_ with another folder's
      // rows.
      break;
    }
  return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool CSaveFolderList::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&) {
  // The 2 stands for the border lines: 20 rows in a list 162 high give 20 * 18 + 2 - 162 = 200.
  // The lower bound of 0 keeps the range valid for clamp when everything fits.
  const double most = std::max(0.0, static_cast<double>(entries_.size()) * kRowHeight + 2 - getHeight());
  // One unit of distance moves three rows, 54 units; a positive distance goes towards the top.
  const double to = std::clamp(scroll_ - static_cast<double>(distance) * 3 * kRowHeight, 0.0, most);
  if (to != scroll_) {
    scroll_ = to;
    invalid();
  }
  return true;
}

file_selector_answer runDesktopSaveChooser(const file_selector_request& request, const std::string& search_path,
                                           bool& available) {
  native::save_chooser_request asked;
  asked.title = request.title;
  asked.folder = start_folder(request);
  asked.name = request.default_save_name;
  for (const CFileExtension& e : request.extensions) asked.types.push_back({e.getDescription(), e.getExtension()});
  asked.default_type = request.default_extension;
  const native::save_chooser_result got = native::run_save_chooser(asked, search_path);
  // Set before the early return, so a cancel in the desktop chooser is told apart from having no
  // chooser at all.
  available = got.result != native::save_chooser_result::outcome::unavailable;
  file_selector_answer answer;
  if (got.result != native::save_chooser_result::outcome::chosen) return answer;
  answer.accepted = true;
  answer.files = {got.path};
  answer.chosen_extension = got.type;
  remember_folder(request, got.path);
  return answer;
}

file_selector_answer runSaveDialog(void* parent, const file_selector_request& request) {
  const std::string folder = start_folder(request);
  // At the UI scale and in the theme of the window it is opened over.
  const DialogLook look = dialogLookFor(parent);
  const DialogTheme& theme = look.theme;
  native::window_layer& layer = native::get_window_layer();
  native::create_spec spec;
  // Rounded up to whole pixels so the last part of the layout is not cut off: 480 at zoom 1.33 is
  // 638.4 and gives 639.
  spec.width = static_cast<int32_t>(std::ceil(dialog_width * look.zoom));
  spec.height = static_cast<int32_t>(std::ceil(dialog_height * look.zoom));
  spec.title = request.title.empty() ? request.texts.save : request.title;
  spec.owner = parent;
  native::handle handle = layer.create(spec);
  if (!handle) return {};

  // Declared outside the block that holds the frame, because the controls and the keyboard hook
  // point to it and must be gone before it is.
  save_dialog_state state(request, folder, handle);
  {
    auto frame = makeOwned<CFrame>(CRect(0, 0, dialog_width, dialog_height));
    if (!frame->open(handle)) {
      layer.destroy(handle);
      return {};
    }
    frame->setZoom(look.zoom);
    frame->setDialogTheme(theme);
    frame->setBackgroundColor(theme.background);
    auto font = makeOwned<CFontDesc>("Arial", 12);
    const CColor ink = theme.text;

    double top = margin;
    // Without a default name this shows the folder with a trailing slash, ready for a name to be
    // typed.
    auto field = makeOwned<CTextEdit>(CRect(margin, top, dialog_width - margin, top + row_height), &state, tag_path,
                                      join(folder, request.default_save_name));
    field->setFont(font);
    field->setFontColor(ink);
    field->setBackColor(theme.fieldBackground);
    field->setFrameColor(theme.fieldFrame);
    field->setHoriAlign(kLeftText);
    field->setTextInset(CPoint(4, 0));
    state.field = field.get();
    frame->addView(field);

    top += row_height + 8;
    auto list =
        makeOwned<CSaveFolderList>(CRect(margin, top, dialog_width - margin, top + list_height),
                                   [&state](const CSaveFolderList::entry& e, bool open) { state.picked(e, open); });
    list->setLook(theme);
    state.list = list.get();
    frame->addView(list);

    top += list_height + 16;
    if (request.menu_theme) frame->setupGenericOptionMenu(true, *request.menu_theme);
    if (!request.extensions.empty()) {
      auto menu = makeOwned<COptionMenu>(CRect(margin, top, margin + 220, top + row_height), &state, tag_type);
      menu->setFont(font);
      menu->setFontColor(ink);
      menu->setBackColor(theme.fieldBackground);
      menu->setFrameColor(theme.fieldFrame);
      for (const CFileExtension& e : request.extensions)
        menu->addEntry(e.getDescription() + " (" + e.getPattern() + ")");
      // The index is passed as not counting separators, the same way chosen_type() reads it back.
      if (request.default_extension >= 0) menu->setCurrent(request.default_extension, false);
      state.menu = menu.get();
      frame->addView(menu);
    }
    // Comes after the menu has its current entry, so the first listing is already filtered by the
    // default type.
    state.refresh();

    // Laid out from the right margin: 480 - 16 - 192 - 10 = 262, so Save spans 262 to 358 and
    // Cancel 368 to 464. The type menu ends at 236.
    double left = dialog_width - margin - 2 * button_width - 10;
    auto save = makeOwned<CTextButton>(CRect(left, top, left + button_width, top + row_height), &state, tag_save,
                                       request.texts.save);
    left += button_width + 10;
    auto cancel = makeOwned<CTextButton>(CRect(left, top, left + button_width, top + row_height), &state, tag_cancel,
                                         request.texts.cancel);
    frame->addView(save);
    frame->addView(cancel);

    frame->registerKeyboardHook(&state);
    frame->setFocusView(state.field);
    runModalDialogLoop(
        handle, frame, [&] { return state.done; }, turn_hook());
    // The hook points into this call's stack, so it is taken out before the frame closes.
    frame->unregisterKeyboardHook(&state);
    frame->close();
  }
  // The window goes last, after the frame drawn in it has been closed and released.
  layer.destroy(handle);
  return state.answer;
}

file_selector_answer runSaveFileSelector(const file_selector_request& request) {
  if (request.mode != file_selector_request::style::select_save_file) return {};
  // With PATH unset the usual program folders are searched instead.
  const char* path = std::getenv("PATH");
  bool available = false;
  file_selector_answer answer = runDesktopSaveChooser(request, path ? path : "/usr/local/bin:/usr/bin:/bin", available);
  // A cancel in the desktop chooser is final; the kit's dialog must not ask again.
  if (available) return answer;
  return runSaveDialog(request.parent, request);
}

}  // namespace lx1::kit
