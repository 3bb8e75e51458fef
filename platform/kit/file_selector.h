#pragma once
// The file dialog. This system has no native one: runModal asks a replaceable provider,
// which the embedding application (or a test) installs and which answers with the chosen
// files and file type. With no provider the selection is cancelled.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/base.h"

namespace lx1::kit {

class CFrame;
struct GenericOptionMenuTheme;

class CFileExtension {
 public:
  CFileExtension(std::string description, std::string extension)
      : description_(std::move(description)), extension_(std::move(extension)) {}
  const std::string& getDescription() const { return description_; }
  const std::string& getExtension() const { return extension_; }
  // "*." and the extension.
  std::string getPattern() const { return "*." + extension_; }
  bool operator==(const CFileExtension& o) const {
    return description_ == o.description_ && extension_ == o.extension_;
  }

 private:
  std::string description_;
  std::string extension_;
};

// The words of a dialog the kit draws itself. The kit speaks no language of its own: the
// caller gives them in the user's, and these English ones stand only where it gives none.
struct file_selector_texts {
  std::string save = "Save";
  std::string cancel = "Cancel";
  std::string replace = "Replace";
  std::string replace_question = "\"{0}\" exists already. Replace it?";  // {0}: the file's name

  // replace_question with name in place of its first "{0}".
  std::string replaceQuestion(const std::string& name) const;
};

// What a provider is asked and answers.
struct file_selector_request {
  enum class style { select_file, select_save_file, select_directory };
  style mode = style::select_file;
  std::string title;
  std::vector<CFileExtension> extensions;  // in the order they were added
  int32_t default_extension = -1;          // index into extensions, -1 for none
  bool multiple = false;
  std::string initial_directory;
  std::string default_save_name;
  void* parent = nullptr;  // the native window of the selector's frame, when it has one
  // The look of the selector frame's menus, for a dialog the kit draws itself; null when
  // the selector has no frame with a menu theme.
  std::shared_ptr<const GenericOptionMenuTheme> menu_theme;
  file_selector_texts texts;
};

struct file_selector_answer {
  bool accepted = false;           // false: cancelled
  std::vector<std::string> files;  // UTF-8 paths
  // The chosen type: an index into the request's extensions, or -1 for the combined type
  // of all of them.
  int32_t chosen_extension = -1;
};

using file_selector_provider = std::function<file_selector_answer(const file_selector_request&)>;

// Installs the provider (an empty one removes it); returns the previous one.
file_selector_provider setFileSelectorProvider(file_selector_provider provider);

class CNewFileSelector : public CBaseObject {
 public:
  enum Style { kSelectFile = 0, kSelectSaveFile, kSelectDirectory };

  static CNewFileSelector* create(CFrame* frame = nullptr, Style style = kSelectFile);

  void setTitle(const std::string& title) { request_.title = title; }
  void addFileExtension(const CFileExtension& extension);
  // Makes extension the default type (added to the list when it is not in it yet).
  void setDefaultExtension(const CFileExtension& extension);
  void setAllowMultiFileSelection(bool state) { request_.multiple = state; }
  void setInitialDirectory(const std::string& path) { request_.initial_directory = path; }
  void setDefaultSaveName(const std::string& name) { request_.default_save_name = name; }
  void setDialogTexts(const file_selector_texts& texts) { request_.texts = texts; }

  // Asks the provider and waits; true when files were chosen.
  bool runModal();

  uint32_t getNumSelectedFiles() const { return static_cast<uint32_t>(answer_.files.size()); }
  const char* getSelectedFile(uint32_t index) const;
  // The type the user chose; nullptr for the combined type or before a run.
  const CFileExtension* getSelectedFileExtension() const;
  // The pattern of the chosen type: "*.ext", or for the combined type the patterns of all
  // types joined by ";".
  std::string getSelectedPattern() const;

  const file_selector_request& getRequest() const { return request_; }
  CFrame* getFrame() const { return frame_; }

 private:
  CNewFileSelector(CFrame* frame, Style style);
  CFrame* frame_;
  file_selector_request request_;
  file_selector_answer answer_;
  bool ran_ = false;
};

}  // namespace lx1::kit
