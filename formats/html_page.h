// The frame of the HTML report: its head with the style sheet, its script,
// and the policy that lets the page run those two and load nothing.
#pragma once

#include <string>
#include <string_view>

/// From the doctype to the opening of <main>: `title` (escaped) and the
/// page's language.
std::string page_start(std::string_view language, std::string_view title);

/// The script and the end of the page.
std::string page_end();
