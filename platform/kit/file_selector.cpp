/*
 * Gathers the settings of a file dialog in a request, hands it to the provider installed for the
 * whole process and keeps the answer for the getters. The setters come first, runModal then sends
 * the request and trims the answer, and the selection getters read the result. A mutex guards the
 * installed provider, which selectors share; a selector's own request and answer have no lock.
 */
#include "kit/file_selector.h"

#include <mutex>
#include <utility>

#include "kit/frame.h"

namespace lx1::kit {
namespace {

std::mutex& provider_mutex() {
  static std::mutex m;
  return m;
}

file_selector_provider& installed() {
  static file_selector_provider p;
  return p;
}

}  // namespace

// The text is searched once, so a name that itself contains {0} stays as it is.
std::string file_selector_texts::replaceQuestion(const std::string& name) const {
  std::string text = replace_question;
  const std::size_t at = text.find("{0}");
  if (at != std::string::npos) text.replace(at, 3, name);
  return text;
}

file_selector_provider setFileSelectorProvider(file_selector_provider provider) {
  std::lock_guard<std::mutex> lock(provider_mutex());
  return std::exchange(installed(), std::move(provider));
}

CNewFileSelector* CNewFileSelector::create(CFrame* frame, Style style) { return new CNewFileSelector(frame, style); }

CNewFileSelector::CNewFileSelector(CFrame* frame, Style style) : frame_(frame) {
  request_.mode = style == kSelectSaveFile    ? file_selector_request::style::select_save_file
                  : style == kSelectDirectory ? file_selector_request::style::select_directory
                                              : file_selector_request::style::select_file;
}

void CNewFileSelector::addFileExtension(const CFileExtension& extension) { request_.extensions.push_back(extension); }

void CNewFileSelector::setDefaultExtension(const CFileExtension& extension) {
  // Types are equal when description and extension both match. With two types listed, naming the
  // second again gives index 1; a new one is appended and gives index 2.
  for (size_t i = 0; i < request_.extensions.size(); ++i)
    if (request_.extensions[i] == extension) {
      request_.default_extension = static_cast<int32_t>(i);
      return;
    }
  request_.extensions.push_back(extension);
  request_.default_extension = static_cast<int32_t>(request_.extensions.size() - 1);
}

bool CNewFileSelector::runModal() {
  file_selector_provider provider;
  {
    // Copied under the lock but called outside it, so a provider may run long or install another
    // one without deadlock.
    std::lock_guard<std::mutex> lock(provider_mutex());
    provider = installed();
  }
  request_.parent = frame_ ? frame_->getPlatformHandle() : nullptr;
  request_.menu_theme = nullptr;
  if (frame_ && frame_->genericOptionMenuEnabled())
    request_.menu_theme = std::make_shared<const GenericOptionMenuTheme>(frame_->getGenericOptionMenuTheme());
  answer_ = provider ? provider(request_) : file_selector_answer{};
  if (!answer_.accepted) answer_.files.clear();
  // With three types, an index of 3 becomes -1, which keeps the lookup in getSelectedFileExtension
  // within the list.
  if (answer_.chosen_extension >= static_cast<int32_t>(request_.extensions.size())) answer_.chosen_extension = -1;
  if (!request_.multiple && answer_.files.size() > 1) answer_.files.resize(1);
  ran_ = true;
  return !answer_.files.empty();
}

const char* CNewFileSelector::getSelectedFile(uint32_t index) const {
  return index < answer_.files.size() ? answer_.files[index].c_str() : nullptr;
}

const CFileExtension* CNewFileSelector::getSelectedFileExtension() const {
  if (!ran_ || answer_.chosen_extension < 0) return nullptr;
  return &request_.extensions[static_cast<size_t>(answer_.chosen_extension)];
}

// Types wav and aif without a single choice give "*.wav;*.aif".
std::string CNewFileSelector::getSelectedPattern() const {
  if (const CFileExtension* e = getSelectedFileExtension()) return e->getPattern();
  std::string all;
  for (const CFileExtension& e : request_.extensions) {
    if (!all.empty()) all += ';';
    all += e.getPattern();
  }
  return all;
}

}  // namespace lx1::kit
