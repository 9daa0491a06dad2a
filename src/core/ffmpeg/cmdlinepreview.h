#pragma once

#include <QString>

class ArgumentBuilder;

// The text of the "FFmpeg command-line parameters" window: the conversion arguments written as
// `quorvex-cli args` writes them for the shell, with "<input_file>" and "<output_file>" in place
// of the paths. Every piece is built; a piece that fails shows its message and is left out.
QString CmdLinePreviewText(const ArgumentBuilder &builder);

// Title of the preview window in the current language.
QString CmdLinePreviewTitle();
