/*
 * Opens inputs, saves results and words the messages for the analyses. Failures are said here
 * through Errors and returned as null or false, so a caller passes them on without a second
 * message. A Destination is used in order: open, write to its stream, then finish, which decides
 * whether the result counts as written.
 */
#include "cli/run_parts.h"

#include "cli/texts.h"
#include "formats/escaping.h"
#include "language/language.h"

void Errors::say(std::string_view about, std::string_view what) {
  std::string line = "textan: ";
  // With nothing to name, the message follows "textan: " directly.
  if (!about.empty()) line.append(quoted_for_message(about)).append(": ");
  line.append(what).append("\n");
  out_.write(line.data(), line.size());
}

void Errors::say_about_file(const std::string& file, std::string_view what, const std::string& reason) {
  std::string text(what);
  if (!reason.empty()) text.append(text.empty() ? "" : ": ").append(reason);
  // say() drops an empty name, so it is passed as ''.
  say(file.empty() ? std::string_view("''") : std::string_view(file), text);
}

std::unique_ptr<TextSource> open_input(Host& host, const std::string& file, Errors& errors, Progress* progress) {
  // Comes before the opening, so a file that fails to open is counted too.
  if (progress != nullptr) progress->next_file();
  if (is_standard_input(file)) {
    if (progress == nullptr) return std::make_unique<TextSource>(host.console_input(), TEXT_CONSOLE);
    return std::make_unique<TextSource>(progress->counted(host.console_input()), TEXT_CONSOLE);
  }
  std::unique_ptr<InputStream> stream = host.open_file(file.c_str());
  if (stream == nullptr) {
    std::string reason = host.open_failure();
    if (reason.empty()) {
      errors.say_about_file(file, translated(CLI_CANNOT_OPEN));
    } else {
      errors.say_about_file(file, "", reason);
    }
    return nullptr;
  }
  // Wrapped before the TextSource takes ownership, so that its reads pass through the counter.
  if (progress != nullptr) stream = progress->counted(std::move(stream));
  return std::make_unique<TextSource>(std::move(stream));
}

bool Destination::open() {
  // Without a name file_ stays null, which makes stream() return standard output.
  if (name_.empty()) return true;
  file_ = create_saved_file(host_, name_.c_str());
  if (file_ == nullptr) errors_.say_about_file(name_, translated(CLI_CANNOT_WRITE), host_.save_failure());
  return file_ != nullptr;
}

bool Destination::finish(bool written) {
  // A failed write skips close(), and a failed close() counts as a write error.
  if (file_ != nullptr) written = written && file_->close();
  if (!written) {
    errors_.say(name_, translated(CLI_WRITE_ERROR));
    return false;
  }
  if (file_ == nullptr) return true;
  // Warnings are said but do not fail the run, as the content was written.
  if ((file_->warnings() & SAVE_OWNER_NOT_KEPT) != 0) errors_.say_about_file(name_, translated(CLI_OWNER_NOT_KEPT));
  if ((file_->warnings() & SAVE_ATTRIBUTES_NOT_KEPT) != 0) {
    errors_.say_about_file(name_, translated(CLI_ATTRIBUTES_NOT_KEPT), file_->warning_reason());
  }
  return true;
}

bool read_bytes(Host& host, const std::string& file, Errors& errors, std::string& bytes, Progress* progress) {
  if (progress != nullptr) progress->next_file();
  std::unique_ptr<InputStream> opened;
  InputStream* stream = &host.console_input();
  if (!is_standard_input(file)) {
    opened = host.open_file(file.c_str());
    if (opened == nullptr) {
      const std::string reason = host.open_failure();
      errors.say_about_file(file, reason.empty() ? translated(CLI_CANNOT_OPEN) : "", reason);
      return false;
    }
    // `opened` still owns the stream and keeps it alive through the loop.
    stream = opened.get();
  }
  unsigned char block[64 * 1024];
  // Zero is the end and a negative count an error; bytes appended before an error stay in `bytes`.
  for (long n; (n = stream->read(block, sizeof block)) != 0;) {
    if (n < 0) {
      errors.say(file, translated(CLI_READ_ERROR));
      return false;
    }
    bytes.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(n));
    if (progress != nullptr) progress->add(static_cast<std::uint64_t>(n));
  }
  return true;
}
