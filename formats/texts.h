// What the files the program writes hold besides what they count, letter for
// letter.
#pragma once

// The character report's line for one byte value.
inline constexpr char REPORT_LINE[] = "Simvolyt: %c  se sreshta %d pyti\n";

// The dictionary file's header and lines.
inline constexpr char FILE_SOURCE_LINE[] = "< %s >\n";
inline constexpr char FILE_KEYBOARD_LABEL[] = "klaviatura";
inline constexpr char FILE_ENTRY_LINE[] = "No.%d\t   %s   %d\n";
inline constexpr char FILE_NO_WORDS[] = "V rechnika ne sa zapisani dumi\n";
inline constexpr const char* FILE_ORDER_LINES[] = {
    "<nesortiran>\n",                                            // UNSORTED
    "<sortiran po vyzhodqsht azbuchen red>\n",                   // ALPHA_ASCENDING
    "<sortiran po nizhodqsht azbuchen red>\n",                   // ALPHA_DESCENDING
    "<sortiran po broi na sreshtane na dumata vyv vyzhodqsht>\n",  // COUNT_ASCENDING
    "<sortiran po broi na sreshtane na dumata v nizhodqsht>\n",    // COUNT_DESCENDING
};
