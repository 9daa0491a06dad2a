# Checks the manual page help2man made: run with -DMAN_PAGE=... -DVERSION=...
if(NOT EXISTS "${MAN_PAGE}")
  message(FATAL_ERROR "${MAN_PAGE} is missing; build the target quorvex-cli-man")
endif()
file(READ "${MAN_PAGE}" page)
foreach(expected
    ".TH QUORVEX-CLI \"1\""
    "quorvex-cli \\- convert video files for the PSP with FFmpeg"
    "quorvex-cli ${VERSION}"
    ".SH SYNOPSIS"
    "\\fB\\-\\-if\\-exists\\fR"
    "Exit status: 0 success")
  string(FIND "${page}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${MAN_PAGE} lacks: ${expected}")
  endif()
endforeach()
