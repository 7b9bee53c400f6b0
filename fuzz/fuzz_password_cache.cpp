// The unit password cache reader: any decrypted content gives the users
// before the first damaged record, and what it read is written back and
// read again unchanged; any file is either refused or decrypted.
#include "base/Unit_Password_Cache.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TUnitPasswordCollection first;
    QByteArray error;
    first.ReadPlainContent(bytes, &error);
    TUnitPasswordCollection second;
    QByteArray again;
    const QByteArray plain = first.PlainContent();
    if (!second.ReadPlainContent(plain, &again) || second.PlainContent() != plain)
        std::abort();

    static const QByteArray key = AclCipher::KeyFromPassPhrase(AclCipher::DefaultPassPhrase);
    QByteArray why;
    const QByteArray decrypted = AclCipher::Decrypt(bytes, key, &why);
    if (why.isEmpty() && (decrypted.size() > bytes.size() || bytes.size() < 16))
        std::abort();
    return 0;
}
