// Builds the main window, its menus, tool bar, editor, input area and all
// dialogs, then shows the window.
#include "_newwin000.h"

#include "_procedures.h"

// These define the pointers declared in _newwin000.h; each stays null until _create_win_newwin000
// assigns it.
WSCmainWindow* newwin000 = nullptr;
WSCtextField* newtext_000 = nullptr;
WSCmenuArea* newmenu_000 = nullptr;
WSCpulldownMenu* newpull_000 = nullptr;
WSCpulldownMenu* newpull_001 = nullptr;
WSCmenuArea* newmenu_001 = nullptr;
WSCvfbtn* newvfbt_000 = nullptr;
WSCvfbtn* newvfbt_001 = nullptr;
WSCvfbtn* newvfbt_002 = nullptr;
WSCvifield* newvifi_000 = nullptr;
WSCvifield* newvifi_001 = nullptr;
WSCvbtn* newvbtn_000 = nullptr;
WSCvlabel* newvlab_001 = nullptr;
WSCmessageDialog* newmess_000 = nullptr;
WSCmessageDialog* newmess_001 = nullptr;
WSCmessageDialog* newmess_002 = nullptr;
WSCmessageDialog* newmess_003 = nullptr;
WSCfileSelect* newfile_000 = nullptr;
WSCfileSelect* newfile_001 = nullptr;
WSCdialog* newdial_000 = nullptr;
WSCtextField* newtext_001 = nullptr;
WSCdialog* newdial_001 = nullptr;
WSCvlabel* newvlab_002 = nullptr;
WSCmessageDialog* newmess_004 = nullptr;
WSCmessageDialog* newmess_005 = nullptr;
WSCvlabel* newvlab_000 = nullptr;
WSCvballoonHelp* newvbal_000 = nullptr;
WSCvballoonHelp* newvbal_001 = nullptr;
WSCvballoonHelp* newvbal_002 = nullptr;

namespace {

// The casts pick the type each property value is passed with: uchar for flags, ushort for sizes
// and anchor distances, short for positions.
typedef unsigned char uchar;
typedef unsigned short ushort;

// The window's grey and its two frame colours, which most objects share.
void setGreys(WSCbase* o) {
  o->setPropertyV(_WSNbackColor(), "#c8c8c8");
  o->setPropertyV(_WSNtopShadowColor(), "#f0f0f0");
  o->setPropertyV(_WSNbottomShadowColor(), "#a0a0a0");
}

// x and y are signed, width and height unsigned. For example, newwin000 is placed at 180,100 and
// sized 640 by 480.
void setRect(WSCbase* o, short x, short y, ushort width, ushort height) {
  o->setPropertyV(_WSNx(), x);
  o->setPropertyV(_WSNy(), y);
  o->setPropertyV(_WSNwidth(), width);
  o->setPropertyV(_WSNheight(), height);
}

// Anchors on all four edges, distances and then flags.
void anchorAll(WSCbase* o, ushort top, ushort bottom, ushort left, ushort right) {
  o->setPropertyV(_WSNanchorTop(), top);
  o->setPropertyV(_WSNanchorBottom(), bottom);
  o->setPropertyV(_WSNanchorLeft(), left);
  o->setPropertyV(_WSNanchorRight(), right);
  o->setPropertyV(_WSNanchorTopFlag(), (uchar)1);
  o->setPropertyV(_WSNanchorBottomFlag(), (uchar)1);
  o->setPropertyV(_WSNanchorLeftFlag(), (uchar)1);
  o->setPropertyV(_WSNanchorRightFlag(), (uchar)1);
}

// The shared tail of every message dialog here: modal, at the default position, named and titled.
// buildQuestion and buildFailure set their width after it.
void buildMessage(WSCmessageDialog* o, const char* name, const char* title) {
  o->setPropertyV(_WSNmodal(), (uchar)1);
  o->setPropertyV(_WSNdefaultPosition(), (uchar)1);
  o->setPropertyV(_WSNname(), name);
  o->setPropertyV(_WSNtitleString(), title);
}

// A yes/no/cancel question. save_before_discard treats popup result 1 as "save" and 0 as "end the
// command".
void buildQuestion(WSCmessageDialog* o, const char* name, const char* question) {
  o->setPropertyV(_WSNlabelString(), question);
  o->setPropertyV(_WSNno(), (uchar)1);
  o->setPropertyV(_WSNokString(), "はい");
  o->setPropertyV(_WSNnoString(), "いいえ");
  o->setPropertyV(_WSNcancelString(), "キャンセル");
  buildMessage(o, name, "確認");
  o->setPropertyV(_WSNwidth(), (ushort)350);
}

// OK is hidden, so only the relabelled cancel button remains to close the dialog; it reports a
// failed save or a failed read.
void buildFailure(WSCmessageDialog* o, const char* name, const char* message) {
  o->setPropertyV(_WSNlabelString(), message);
  o->setPropertyV(_WSNok(), (uchar)0);
  o->setPropertyV(_WSNcancelString(), "閉じる");
  buildMessage(o, name, "エラー");
  o->setPropertyV(_WSNwidth(), (ushort)280);
}

// Both file dialogs start in "C:" at 400 by 300; open1 reads the chosen file name only after popup
// returns 1.
void buildFileSelect(WSCfileSelect* o, const char* name, const char* okString, const char* title) {
  o->setPropertyV(_WSNdirName(), "C:");
  o->setPropertyV(_WSNlabelPixmap(), "$(WSDIR)/sys/pixmaps/bi13.xpm");
  o->setPropertyV(_WSNokString(), okString);
  o->setPropertyV(_WSNcancelString(), "キャンセル");
  o->setPropertyV(_WSNmodal(), (uchar)1);
  o->setPropertyV(_WSNdefaultPosition(), (uchar)1);
  o->setPropertyV(_WSNname(), name);
  o->setPropertyV(_WSNtitleString(), title);
  o->setPropertyV(_WSNwidth(), (ushort)400);
  o->setPropertyV(_WSNheight(), (ushort)300);
}

// OK and No are hidden, so the cancel button, relabelled to close, is the only way out. The size
// comes from the caller.
void buildPlainDialog(WSCdialog* o, const char* name, const char* title, ushort width, ushort height) {
  o->setPropertyV(_WSNok(), (uchar)0);
  o->setPropertyV(_WSNno(), (uchar)0);
  o->setPropertyV(_WSNcancelString(), "閉じる");
  o->setPropertyV(_WSNmodal(), (uchar)1);
  o->setPropertyV(_WSNdefaultPosition(), (uchar)1);
  o->setPropertyV(_WSNname(), name);
  o->setPropertyV(_WSNtitleString(), title);
  setRect(o, 10, 10, width, height);
}

// items is a comma-separated list of label:procedure:key entries. Each procedure named there is
// attached with an addProcedureV call using WSEV_BY_NAME after the build.
void buildPulldown(WSCpulldownMenu* o, const char* items, const char* shortcut, const char* label, const char* name) {
  o->setPropertyV(_WSNmenuItems(), items);
  o->setPropertyV(_WSNshortcut(), shortcut);
  setGreys(o);
  o->setPropertyV(_WSNlabelString(), label);
  o->setPropertyV(_WSNfont(), (uchar)0);
  o->setPropertyV(_WSNname(), name);
  o->setPropertyV(_WSNvis(), (uchar)1);
}

// Full 640-pixel width at the given y, anchored only left and right: it widens with the window but
// keeps its top and height.
void buildMenuArea(WSCmenuArea* o, const char* name, short y, ushort height) {
  o->setPropertyV(_WSNname(), name);
  setRect(o, 0, y, 640, height);
  setGreys(o);
  o->setPropertyV(_WSNvis(), (uchar)1);
  o->setPropertyV(_WSNanchorLeftFlag(), (uchar)1);
  o->setPropertyV(_WSNanchorRightFlag(), (uchar)1);
}

// Tool buttons are 32 by 22 and sit side by side at x 0, 32 and 64; x is set only when it is
// non-zero.
void buildToolButton(WSCvfbtn* o, const char* pixmap, const char* name, short x) {
  o->setPropertyV(_WSNshadowThickness(), (uchar)1);
  setGreys(o);
  o->setPropertyV(_WSNmarginTop(), (uchar)0);
  o->setPropertyV(_WSNmarginBottom(), (uchar)0);
  o->setPropertyV(_WSNmarginLeft(), (uchar)0);
  o->setPropertyV(_WSNmarginRight(), (uchar)0);
  o->setPropertyV(_WSNlabelPixmap(), pixmap);
  o->setPropertyV(_WSNname(), name);
  o->setPropertyV(_WSNvis(), (uchar)1);
  if (x) o->setPropertyV(_WSNx(), x);
  o->setPropertyV(_WSNwidth(), (ushort)32);
  o->setPropertyV(_WSNheight(), (ushort)22);
}

// Fields start at x 122 with width 380, so the right anchor 138 equals 640-122-380. Anchored
// bottom, left and right, they keep their distance from the bottom and widen with the window.
void buildInputField(WSCvifield* o, const char* name, short y, ushort anchorBottom) {
  o->setPropertyV(_WSNshadowType(), (char)1);
  setGreys(o);
  o->setPropertyV(_WSNname(), name);
  o->setPropertyV(_WSNvis(), (uchar)1);
  o->setPropertyV(_WSNdet(), (uchar)0);
  setRect(o, 122, y, 380, 20);
  o->setPropertyV(_WSNanchorBottom(), anchorBottom);
  o->setPropertyV(_WSNanchorLeft(), (ushort)122);
  o->setPropertyV(_WSNanchorRight(), (ushort)138);
  o->setPropertyV(_WSNanchorBottomFlag(), (uchar)1);
  o->setPropertyV(_WSNanchorLeftFlag(), (uchar)1);
  o->setPropertyV(_WSNanchorRightFlag(), (uchar)1);
}

// client names the tool button this balloon belongs to by its object name, not by pointer, so the
// button must carry that name.
void buildBalloon(WSCvballoonHelp* o, const char* client, const char* text, const char* name, short x, short y) {
  o->setPropertyV(_WSNclient(), client);
  o->setPropertyV(_WSNlabelString(), text);
  o->setPropertyV(_WSNname(), name);
  o->setPropertyV(_WSNvis(), (uchar)1);
  o->setPropertyV(_WSNx(), x);
  o->setPropertyV(_WSNy(), y);
}

}  // namespace

// Every widget is created with its parent pointer, so each parent is built first, and initialize
// runs before any property is set. _Tarnwick.cpp registers this function as an init handler.
WSCbase* _create_win_newwin000() {
  newwin000 = new WSCmainWindow(nullptr, "newwin000");
  newwin000->initialize();
  newwin000->setPropertyV(_WSNname(), "newwin000");
  newwin000->setPropertyV(_WSNtitleString(), "Velquist");
  setRect(newwin000, 180, 100, 640, 480);
  setGreys(newwin000);
  newwin000->setPropertyV(_WSNvis(), (uchar)1);
  newwin000->setPropertyV(_WSNgradation(), (uchar)1);
  // On WSEV_EXIT, exit_ep ends the program or, when the user keeps the unsaved text, shows this
  // window again on the next timer tick.
  newwin000->addProcedureV("exit_ep", "exit_ep", exit_ep, WSEV_EXIT);

  newtext_000 = new WSCtextField(newwin000, "newtext_000");
  newtext_000->initialize();
  newtext_000->setPropertyV(_WSNhbarValue(), (unsigned long)30);
  newtext_000->setPropertyV(_WSNname(), "newtext_000");
  setRect(newtext_000, 25, 75, 600, 325);
  setGreys(newtext_000);
  newtext_000->setPropertyV(_WSNvis(), (uchar)1);
  // The anchors equal the distances from the window edges: 25+600+15=640 and 75+325+80=480. The
  // editor therefore grows with the window in both directions.
  anchorAll(newtext_000, 75, 80, 25, 15);
  newtext_000->addProcedureV("text_input_ep", "text_input_ep", text_input_ep, WSEV_VALUE_CH);

  newmenu_000 = new WSCmenuArea(newwin000, "newmenu_000");
  newmenu_000->initialize();
  buildMenuArea(newmenu_000, "newmenu_000", 0, 23);

  newpull_000 = new WSCpulldownMenu(newmenu_000, "newpull_000");
  newpull_000->initialize();
  // Each item names its procedure, for example new1 for the first; the five addProcedureV calls
  // below attach those names.
  buildPulldown(newpull_000,
                "新規作成(N):new1:N,開く(O):open1:O,上書き保存(S):save1:S,名前を付けて保存(A):save2:A,SP,終了(X):exit1:X",
                "F", "ファイル(F)", "newpull_000");
  newpull_000->setPropertyV(_WSNwidth(), (ushort)75);
  newpull_000->setPropertyV(_WSNheight(), (ushort)21);
  newpull_000->addProcedureV("open1", "open1", open1, WSEV_BY_NAME);
  newpull_000->addProcedureV("exit1", "exit1", exit1, WSEV_BY_NAME);
  newpull_000->addProcedureV("new1", "new1", new1, WSEV_BY_NAME);
  newpull_000->addProcedureV("save1", "save1", save1, WSEV_BY_NAME);
  newpull_000->addProcedureV("save2", "save2", save2, WSEV_BY_NAME);

  newpull_001 = new WSCpulldownMenu(newmenu_000, "newpull_001");
  newpull_001->initialize();
  buildPulldown(newpull_001, "使用説明(E):explanation1:E,バージョン情報(A):version1:A", "H", "ヘルプ(H)",
                "newpull_001");
  // The help menu starts where the 75-pixel file menu ends.
  newpull_001->setPropertyV(_WSNx(), (short)75);
  newpull_001->setPropertyV(_WSNwidth(), (ushort)65);
  newpull_001->setPropertyV(_WSNheight(), (ushort)21);
  newpull_001->addProcedureV("explanation1", "explanation1", explanation1, WSEV_BY_NAME);
  newpull_001->addProcedureV("version1", "version1", version1, WSEV_BY_NAME);

  newmenu_001 = new WSCmenuArea(newwin000, "newmenu_001");
  newmenu_001->initialize();
  // The tool bar sits directly under the 23-pixel menu area.
  buildMenuArea(newmenu_001, "newmenu_001", 23, 24);

  newvfbt_000 = new WSCvfbtn(newmenu_001, "newvfbt_000");
  newvfbt_000->initialize();
  buildToolButton(newvfbt_000, "$(WSDIR)/sys/pixmaps/pcreate.xpm", "newvfbt_000", 0);
  newvfbt_000->addProcedureV("new1", "new1", new1, WSEV_ACTIVATE);

  newvfbt_001 = new WSCvfbtn(newmenu_001, "newvfbt_001");
  newvfbt_001->initialize();
  buildToolButton(newvfbt_001, "$(WSDIR)/sys/pixmaps/pload.xpm", "newvfbt_001", 32);
  newvfbt_001->addProcedureV("open1", "open1", open1, WSEV_ACTIVATE);

  newvfbt_002 = new WSCvfbtn(newmenu_001, "newvfbt_002");
  newvfbt_002->initialize();
  buildToolButton(newvfbt_002, "$(WSDIR)/sys/pixmaps/psave.xpm", "newvfbt_002", 64);
  newvfbt_002->addProcedureV("save1", "save1", save1, WSEV_ACTIVATE);

  newvifi_000 = new WSCvifield(newwin000, "newvifi_000");
  newvifi_000->initialize();
  // The bottom anchor matches the layout: 422+20 leaves 38 to 480. For newvifi_001, 445+20 leaves
  // 15.
  buildInputField(newvifi_000, "newvifi_000", 422, 38);
  newvifi_000->addProcedureV("input_ep", "input_ep", input_ep, WSEV_VALUE_CH);

  newvifi_001 = new WSCvifield(newwin000, "newvifi_001");
  newvifi_001->initialize();
  buildInputField(newvifi_001, "newvifi_001", 445, 15);
  newvifi_001->addProcedureV("input_ep", "input_ep", input_ep, WSEV_VALUE_CH);

  newvbtn_000 = new WSCvbtn(newwin000, "newvbtn_000");
  newvbtn_000->initialize();
  setGreys(newvbtn_000);
  newvbtn_000->setPropertyV(_WSNlabelString(), "置換処理の実行");
  newvbtn_000->setPropertyV(_WSNmaxLength(), (ushort)60);
  newvbtn_000->setPropertyV(_WSNfont(), (uchar)0);
  newvbtn_000->setPropertyV(_WSNgradation(), (uchar)5);
  newvbtn_000->setPropertyV(_WSNname(), "newvbtn_000");
  newvbtn_000->setPropertyV(_WSNvis(), (uchar)1);
  // The button is created disabled; check_replace_button enables it only while both strings and
  // the text are non-empty. 515+110+15=640 and 440+25+15=480, so its anchors hold it in the
  // bottom-right corner.
  newvbtn_000->setPropertyV(_WSNdet(), (uchar)0);
  setRect(newvbtn_000, 515, 440, 110, 25);
  newvbtn_000->setPropertyV(_WSNanchorBottom(), (ushort)15);
  newvbtn_000->setPropertyV(_WSNanchorRight(), (ushort)15);
  newvbtn_000->setPropertyV(_WSNanchorBottomFlag(), (uchar)1);
  newvbtn_000->setPropertyV(_WSNanchorRightFlag(), (uchar)1);
  newvbtn_000->addProcedureV("change_ep", "change_ep", change_ep, WSEV_ACTIVATE);

  newvlab_001 = new WSCvlabel(newwin000, "newvlab_001");
  newvlab_001->initialize();
  newvlab_001->setPropertyV(_WSNshadowType(), (char)-1);
  newvlab_001->setPropertyV(_WSNbackColor(), "DEF10");
  newvlab_001->setPropertyV(_WSNlabelString(), "テキストデータ：");
  newvlab_001->setPropertyV(_WSNalignmentH(), (uchar)0);
  newvlab_001->setPropertyV(_WSNfont(), (uchar)0);
  newvlab_001->setPropertyV(_WSNname(), "newvlab_001");
  newvlab_001->setPropertyV(_WSNvis(), (uchar)1);
  setRect(newvlab_001, 25, 54, 98, 28);

  // newmess_000 is asked when an opened file was edited (text_update 1); newmess_001 is asked when
  // new text was never saved (text_update 3).
  newmess_000 = new WSCmessageDialog(newwin000, "newmess_000");
  newmess_000->initialize();
  buildQuestion(newmess_000, "newmess_000", "編集中のテキストデータを、上書き保存しますか?");

  newmess_001 = new WSCmessageDialog(newwin000, "newmess_001");
  newmess_001->initialize();
  buildQuestion(newmess_001, "newmess_001", "新規作成したテキストデータを保存しますか？");

  newmess_002 = new WSCmessageDialog(newwin000, "newmess_002");
  newmess_002->initialize();
  // newmess_002 reports a failed save. newmess_003 reports a failed open, which includes a read
  // error in open1 after the old text is put back.
  buildFailure(newmess_002, "newmess_002", "ファイルの保存に失敗しました！");

  newmess_003 = new WSCmessageDialog(newwin000, "newmess_003");
  newmess_003->initialize();
  buildFailure(newmess_003, "newmess_003", "ファイルの読み込みに失敗しました！");

  newfile_000 = new WSCfileSelect(newwin000, "newfile_000");
  newfile_000->initialize();
  buildFileSelect(newfile_000, "newfile_000", "開く", "ファイルを開く");

  newfile_001 = new WSCfileSelect(newwin000, "newfile_001");
  newfile_001->initialize();
  buildFileSelect(newfile_001, "newfile_001", "保存", "名前を付けて保存");

  newdial_000 = new WSCdialog(newwin000, "newdial_000");
  newdial_000->initialize();
  buildPlainDialog(newdial_000, "newdial_000", "使用説明", 560, 420);

  // Read-only field (enableInput 0) inside the usage dialog, filled by explanation1. Its anchors
  // match the dialog: 15+530+15=560 and 15+350+55=420.
  newtext_001 = new WSCtextField(newdial_000, "newtext_001");
  newtext_001->initialize();
  newtext_001->setPropertyV(_WSNworkBackColor(), "DEF10");
  newtext_001->setPropertyV(_WSNenableInput(), (uchar)0);
  newtext_001->setPropertyV(_WSNname(), "newtext_001");
  setRect(newtext_001, 15, 15, 530, 350);
  newtext_001->setPropertyV(_WSNbackColor(), "DEF13");
  newtext_001->setPropertyV(_WSNvis(), (uchar)1);
  anchorAll(newtext_001, 15, 55, 15, 15);

  newdial_001 = new WSCdialog(newwin000, "newdial_001");
  newdial_001->initialize();
  buildPlainDialog(newdial_001, "newdial_001", "バージョン情報", 240, 200);

  newvlab_002 = new WSCvlabel(newdial_001, "newvlab_002");
  newvlab_002->initialize();
  newvlab_002->setPropertyV(_WSNbackColor(), "DEF10");
  // The doubled backslashes hand the label a backslash and an n, not C newline characters.
  newvlab_002->setPropertyV(_WSNlabelString(), "Velquist\\n\\nVersion 2.0\\n\\n\\n(C) The Velquist developers");
  newvlab_002->setPropertyV(_WSNfont(), (uchar)0);
  newvlab_002->setPropertyV(_WSNname(), "newvlab_002");
  newvlab_002->setPropertyV(_WSNvis(), (uchar)1);
  // The anchors match the 240 by 200 dialog: 15+210+15=240 and 15+130+55=200.
  setRect(newvlab_002, 15, 15, 210, 130);
  anchorAll(newvlab_002, 15, 55, 15, 15);

  newmess_004 = new WSCmessageDialog(newwin000, "newmess_004");
  newmess_004->initialize();
  // The count dialog shown by change_ep, which sets its label on each call. OK is hidden, so only
  // the close button remains.
  newmess_004->setPropertyV(_WSNok(), (uchar)0);
  newmess_004->setPropertyV(_WSNcancelString(), "閉じる");
  buildMessage(newmess_004, "newmess_004", "処理結果");
  newmess_004->setPropertyV(_WSNx(), (short)10);
  newmess_004->setPropertyV(_WSNy(), (short)10);
  newmess_004->setPropertyV(_WSNwidth(), (ushort)200);

  // Unlike buildQuestion, _WSNno is not set here; exit1 ends the program only when popup returns
  // 1.
  newmess_005 = new WSCmessageDialog(newwin000, "newmess_005");
  newmess_005->initialize();
  newmess_005->setPropertyV(_WSNlabelString(), "編集中のテキストデータが存在します！このまま終了しますか？");
  newmess_005->setPropertyV(_WSNokString(), "はい");
  newmess_005->setPropertyV(_WSNcancelString(), "いいえ");
  buildMessage(newmess_005, "newmess_005", "確認");
  newmess_005->setPropertyV(_WSNx(), (short)10);
  newmess_005->setPropertyV(_WSNy(), (short)10);
  newmess_005->setPropertyV(_WSNwidth(), (ushort)420);

  newvlab_000 = new WSCvlabel(newwin000, "newvlab_000");
  newvlab_000->initialize();
  newvlab_000->setPropertyV(_WSNshadowType(), (char)-1);
  newvlab_000->setPropertyV(_WSNbackColor(), "DEF10");
  // Labels both input fields. new1 sets its emboss, and open1 saves and restores it with the
  // fields. Its bottom anchor 8 matches 480-417-55.
  newvlab_000->setPropertyV(_WSNemboss(), (uchar)1);
  newvlab_000->setPropertyV(_WSNlabelString(), "検索する文字列：\\n\\n置換後の文字列：");
  newvlab_000->setPropertyV(_WSNalignmentH(), (uchar)0);
  newvlab_000->setPropertyV(_WSNfont(), (uchar)0);
  newvlab_000->setPropertyV(_WSNname(), "newvlab_000");
  newvlab_000->setPropertyV(_WSNvis(), (uchar)1);
  newvlab_000->setPropertyV(_WSNx(), (short)25);
  newvlab_000->setPropertyV(_WSNy(), (short)417);
  newvlab_000->setPropertyV(_WSNheight(), (ushort)55);
  newvlab_000->setPropertyV(_WSNanchorBottom(), (ushort)8);
  newvlab_000->setPropertyV(_WSNanchorBottomFlag(), (uchar)1);

  // The three balloons attach to the tool buttons by name, so they are created after those
  // buttons.
  newvbal_000 = new WSCvballoonHelp(newwin000, "newvbal_000");
  newvbal_000->initialize();
  buildBalloon(newvbal_000, "newvfbt_000", "新規作成", "newvbal_000", 121, 47);

  newvbal_001 = new WSCvballoonHelp(newwin000, "newvbal_001");
  newvbal_001->initialize();
  buildBalloon(newvbal_001, "newvfbt_001", "開く", "newvbal_001", 222, 47);

  newvbal_002 = new WSCvballoonHelp(newwin000, "newvbal_002");
  newvbal_002->initialize();
  buildBalloon(newvbal_002, "newvfbt_002", "上書き保存", "newvbal_002", 323, 46);

  // Shown only after every child and dialog exists; the returned pointer is newwin000 itself.
  newwin000->setVisible(1);
  return newwin000;
}
