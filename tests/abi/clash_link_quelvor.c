/* quelvor's half of the linked name-clash programs. SHA1_Init and MD5_Init
   are exported by libcrypto too, so they are named with quelvor's version
   node: these references reach quelvor whichever library the link line
   lists first. The other names exist in quelvor only. */
#include "clash_check.h"
#include "quelvor.h"

int32_t quelvor_sha1_init(void);
int32_t quelvor_md5_init(void);
__asm__(".symver quelvor_sha1_init, SHA1_Init@QUELVOR_4");
__asm__(".symver quelvor_md5_init, MD5_Init@QUELVOR_4");

int link_check_quelvor(void);

int link_check_quelvor(void) {
    const struct quelvor_api api = {quelvor_sha1_init, SHA1_AddString, SHA1_HexDigest,
                                    quelvor_md5_init,  MD5_AddString,  MD5_HexDigest};
    return check_quelvor(&api, "linked, quelvor");
}
