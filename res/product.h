// What the version blocks of quelvorlib.dll and quelvor.exe say of their maker
// and license (LICENSE at the top of the source tree).
#define QV_COMPANY_NAME "The Quelvor developers\0"
#define QV_LEGAL_COPYRIGHT "Copyright (c) 2026-2027 The Quelvor developers. MIT License.\0"
#define QV_PRODUCT_NAME "Quelvor\0"
