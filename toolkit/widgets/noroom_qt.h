// Telling the user that an edit did not fit in memory: the application's message dialog, as
// the program shows its own such message, with the field's text left as it was.
#pragma once

#include <QString>

// Shows 「メモリが足りないため、<failed>！」 (failed: 「貼り付けできませんでした」, …) and
// waits for 閉じる. The shared message dialog is given back its settings afterwards.
void WSQtellNoRoom(const QString& failed);
