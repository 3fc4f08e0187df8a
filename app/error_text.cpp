/*
 * Turns errno values into Japanese phrases through one fixed table, which also supplies the text
 * for the font's glyphs, so a new entry is both found and drawable.
 */
#include "app/error_text.h"

#include <cerrno>

const char kReadOnlyText[] = "読み取り専用です";

namespace {

struct ErrorEntry {
    int number;
    const char* text;
};

const ErrorEntry kErrorTexts[] = {
    {ENOENT, "ファイルまたはフォルダが見つかりません"},
    {EACCES, "アクセスが拒否されました"},
    {EPERM, "アクセスが拒否されました"},
    {EISDIR, "フォルダです"},
    {ENOTDIR, "途中の名前がフォルダではありません"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {ELOOP, "シンボリックリンクが循環しています"},
    {EROFS, "読み取り専用のディスクです"},
    {ENOSPC, "ディスクの空き容量が足りません"},
    {EDQUOT, "ディスクの割り当てを超えました"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENFILE, "開いているファイルが多すぎます"},
    {EIO, "ディスクの読み書きに失敗しました"},
    {EBUSY, "ほかのプログラムが使用中です"},
    {ETXTBSY, "ほかのプログラムが使用中です"},
    {EXDEV, "別のディスクには置き換えられません"},
};

const char kOtherError[] = "エラーが発生しました (エラー番号 ";

}  // namespace

std::string ErrorText(int errorNumber) {
    for (const ErrorEntry& e : kErrorTexts) {
        if (e.number == errorNumber) return e.text;
    }
    // A value outside the table is shown as its number, closing the bracket that kOtherError
    // opens.
    return kOtherError + std::to_string(errorNumber) + ")";
}

std::string AllErrorTexts() {
    // The first operand must be a std::string, since two char arrays cannot be added.
    std::string all = std::string(kReadOnlyText) + kOtherError;
    for (const ErrorEntry& e : kErrorTexts) all += e.text;
    return all;
}
