// Usage: show how to use the program.
#include "WSCfunctionRegister.h"
#include "_newwin000.h"
#include "_procedures.h"

namespace {

// Pairs the name "explanation1" with this procedure; the same name appears in the help menu's item
// list and in its addProcedureV call in _create_win_newwin000.
WSCfunctionRegister op("explanation1", explanation1);

// One array built from adjacent literals joined at compile time; each "\n" piece becomes a real
// line break in the read-only field newtext_001.
const char kUsage[] =
    "【操作手順】\n"
    "\n"
    "<1> 置き換えに必要なデータ（※1参照）を、メニューの［ファイル］‐［開く］から読み込むか、直接、入力項目［テキストデータ］に貼り付けて（※2参照）ください。\n"
    "\n"
    "<2> 入力項目［検索する文字列］に、［テキストデータ］内に存在する置換対象の文字列を入力し、その下の入力項目［置換後の文字列］には、任意の文字列を入力してください。\n"
    "\n"
    "<3> すべての入力項目にデータを入力し終えたら、［置換処理の実行］ボタンを押下し、置換処理を行ってください。\n"
    "\n"
    "<4> 処理後のテキストデータは、必要に応じて、メニューから任意のファイルに保存するか、ファイルに直接、コピー＆ペースト（※2参照）してください。\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "※1\n"
    "メニューから読み込むデータは、基本的に、txt・csv・html等のテキストファイルのみにしてください。\n"
    "「Word」や「一太郎」等の、アプリケーション専用のバイナリファイルからの使用は、コピー＆ペースト（※2参照）で対応してください。\n"
    "\n"
    "\n"
    "※2\n"
    "本ソフトウエア内でのコピーおよびペーストは、以下の方法で行ってください。\n"
    "\n"
    "　◆ コピーする場合 … 取り込むデータを範囲指定してから、［Ctrl］キーと［C］キーを同時に押下してください。\n"
    "　◆ ペースト（貼り付け）する場合 … データの貼り付け場所を指定してから、［Ctrl］キーと［V］キーを同時に押下してください。\n"
    "\n"
    "　尚、他のソフトウエア内でのコピーおよびペーストは、そのソフトウエアの操作方法に従ってください。";

}  // namespace

// Returns the same static array that explanation1 shows, so the pointer stays valid for the whole
// run.
const char* usage_text() { return kUsage; }

void explanation1(WSCbase*) {
  // The text is set on every call, before popup, because newtext_001 is created empty in
  // _create_win_newwin000.
  newtext_001->setProperty(_WSNlabelString(), WSCvariant(kUsage));
  newdial_000->popup();
}
