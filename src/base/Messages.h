/*
 * Gives fixed integers names so that callers can pass them to showMessage, as the calculator and
 * the configuration program do. The values run from 0 to 56 without gap or duplicate, and a
 * message is picked by its number alone, so a value changed here must stay in step with the table.
 * The constants are plain int, so the compiler accepts other integers in their place.
 */
#pragma once
// The numbers of the message table, each named after what its message says.
// A name beginning with ASK_ is a question answered with j or n.

namespace zpa::msg {

// setFreeText has to come first; the configuration program hands it text already converted with
// cp437.
inline constexpr int FREE_TEXT = 0;  // the caller sets the text before showing it
inline constexpr int FULL_FIELD_NOT_FILLED = 1;
inline constexpr int INPUT_REQUIRED = 2;
inline constexpr int NUMERIC_FIELD = 3;
inline constexpr int INTEGER_FIELD = 4;
inline constexpr int MINUS_ONLY_AT_START = 5;
inline constexpr int FIELD_NOT_COMPLETE = 6;
inline constexpr int POINT_ALREADY_THERE = 7;
inline constexpr int TOO_MANY_DECIMALS = 8;
inline constexpr int TOO_LONG_FOR_DECIMALS = 9;
inline constexpr int DIGITS_ONLY = 10;
inline constexpr int YES_OR_NO_ONLY = 11;
inline constexpr int OUT_OF_RANGE = 12;
inline constexpr int CHARACTER_NOT_ALLOWED = 13;
// Calculator::checkResultRange shows this for values below -999999.99 too, and a division by zero
// reaches it as 10000000.
inline constexpr int RESULT_TOO_LARGE = 14;
inline constexpr int ASK_ALL_CORRECT = 15;
inline constexpr int ASK_SEARCH_ON = 16;
inline constexpr int RECORD_DELETED = 17;
inline constexpr int ASK_DELETE = 18;
inline constexpr int NO_RECORD = 19;
inline constexpr int CHANGED_RECORD_SAVED = 20;
inline constexpr int FIRST_RECORD = 21;
inline constexpr int STANDARD_VALUES_SAVED = 22;
inline constexpr int LAST_RECORD = 23;
inline constexpr int RECORD_SAVED = 24;
inline constexpr int NO_SUCH_FILES = 25;
inline constexpr int ASK_TEXT_SAVED = 26;
inline constexpr int PRINTER_NOT_READY = 27;
inline constexpr int DEVICE_ERROR = 28;  // waits for a key
inline constexpr int ASK_OVERWRITE = 29;
inline constexpr int FILE_NOT_FOUND = 30;
inline constexpr int WRITE_PROTECTED = 31;
inline constexpr int DRIVE_NOT_READY = 32;
inline constexpr int DISK_FULL = 33;
// takeNumber shows this when the cell at the cursor holds no digit, point or minus sign.
inline constexpr int NO_NUMBER_FOUND = 34;
inline constexpr int LOADING_FILE = 35;
inline constexpr int SAVING_TEXT = 36;
inline constexpr int FILE_CREATED = 37;
inline constexpr int MAY_NOT_DELETE = 38;
inline constexpr int ASK_CLEAR_SCREEN = 39;
inline constexpr int FILE_LOADED = 40;
inline constexpr int FILE_DELETED = 41;
inline constexpr int FILE_SAVED = 42;
inline constexpr int FILE_EMPTY = 43;
inline constexpr int TOO_MANY_BLOCKS = 44;
inline constexpr int LIST_GOES_ON = 45;
inline constexpr int LIST_DONE = 46;
inline constexpr int NO_BLOCK_FILE_LOADED = 47;
inline constexpr int UNKNOWN_BLOCK_NAME = 48;
inline constexpr int BLOCK_DOES_NOT_FIT = 49;
inline constexpr int UNKNOWN_ERROR = 50;
inline constexpr int ADDRESS_TOO_FAR_RIGHT = 51;
inline constexpr int STANDARD_FILE = 52;
// Shown from column 70 on: at 69 the cursor step of 11 still ends in column 80.
inline constexpr int DATE_TOO_FAR_RIGHT = 53;
inline constexpr int LOADING_BLOCK_FILE = 54;
inline constexpr int WILDCARD_IN_NAME = 55;
inline constexpr int NO_ROOM_FOR_FILE = 56;
// 57-60 are empty and shown by no one.

}  // namespace zpa::msg
