/* Identifiers of the entropy prompt's dialog (prompt.rc), shared with the code
   that runs it. */
#pragma once
#define QV_PROMPT_DIALOG 101
#define QV_PROMPT_BAR 1000
#define QV_PROMPT_TEXT 1001
