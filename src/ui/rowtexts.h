#pragma once

class FileListModel;
class QString;

// Words the list's row texts again in the interface language after a language switch: the
// statuses a batch wrote and the sizes counted in bytes, in whichever language they were written.
// Other texts (file names, folders) stay as they are.
void retranslateRows(FileListModel &model);

// The status in the interface language; an empty text for one that is no status the program writes.
QString retranslatedStatus(const QString &status);
