#include "file_access.h"

#include <cerrno>

namespace dunmarrow {

SystemError::Kind kindOfErrno(int code) {
    switch (code) {
        case EINTR:
            return SystemError::Kind::Interrupted;
        case EISDIR:
            return SystemError::Kind::IsFolder;
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT  // not every C library has quotas
        case EDQUOT:
#endif
            return SystemError::Kind::NoRoom;
        default:
            return SystemError::Kind::Failed;
    }
}

}  // namespace dunmarrow
