#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormCmdLine;
}

// Shows the encoder arguments of one conversion, with placeholders for the file names.
class TFormCmdLine : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCmdLine(QWidget *parent = nullptr);
    ~TFormCmdLine() override;

    // Sets the title and the text and shows the window (not modally).
    void showPreview(const QString &text);
    QString text() const;

    void SetLang();

protected:
    void changeEvent(QEvent *event) override;

private:
    const std::unique_ptr<Ui::TFormCmdLine> ui;
};
