#pragma once

#include <QDialog>

class QAction;
class QPlainTextEdit;

// Shows the encoder arguments of one conversion, with placeholders for the file names.
class TFormCmdLine : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCmdLine(QWidget *parent = nullptr);

    // Sets the title and the text and shows the window (not modally).
    void showPreview(const QString &text);
    QString text() const;

    void SetLang();

    QPlainTextEdit *me = nullptr;
    QAction *actEsc = nullptr;

protected:
    void changeEvent(QEvent *event) override;
};
