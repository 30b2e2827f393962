# cmake -DAPP_DIR=<app dir> -DFILES=<path>[,<path>...] -DLOCK=<lock file> -P package_hash.cmake
#
# Enters the SHA-256 of each file (a path relative to the app dir) into
# <app dir>/packages.sha256 (the sha256sum format: hash, two spaces, path). The app opens no
# package, and no library of lib/ for one, whose hash is not in it. Packages build in
# parallel, so the manifest is changed under a lock.
cmake_policy(SET CMP0057 NEW)
string(REPLACE "," ";" files "${FILES}")
set(manifest "${APP_DIR}/packages.sha256")
file(LOCK "${LOCK}" GUARD PROCESS TIMEOUT 60)
set(lines "")
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" old)
  foreach(line IN LISTS old)
    string(LENGTH "${line}" n)
    if(n GREATER 66)
      string(SUBSTRING "${line}" 66 -1 path)
      if(NOT path IN_LIST files AND EXISTS "${APP_DIR}/${path}")
        list(APPEND lines "${line}")
      endif()
    endif()
  endforeach()
endif()
foreach(f IN LISTS files)
  file(SHA256 "${APP_DIR}/${f}" hash)
  list(APPEND lines "${hash}  ${f}")
endforeach()
list(SORT lines COMPARE STRING)
list(JOIN lines "\n" text)
file(WRITE "${manifest}.new" "${text}\n")
file(RENAME "${manifest}.new" "${manifest}")
