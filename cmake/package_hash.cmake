# cmake -DAPP_DIR=<app dir> -DFILE=<package path relative to it> -DLOCK=<lock file> -P package_hash.cmake
#
# Enters the package's SHA-256 into <app dir>/packages.sha256 (the sha256sum format: hash,
# two spaces, path). The app opens no package whose hash is not in it. Packages build in
# parallel, so the manifest is changed under a lock.
file(SHA256 "${APP_DIR}/${FILE}" hash)
set(manifest "${APP_DIR}/packages.sha256")
file(LOCK "${LOCK}" GUARD PROCESS TIMEOUT 60)
set(lines "")
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" old)
  foreach(line IN LISTS old)
    string(LENGTH "${line}" n)
    if(n GREATER 66)
      string(SUBSTRING "${line}" 66 -1 path)
      if(NOT path STREQUAL FILE AND EXISTS "${APP_DIR}/${path}")
        list(APPEND lines "${line}")
      endif()
    endif()
  endforeach()
endif()
list(APPEND lines "${hash}  ${FILE}")
list(SORT lines COMPARE STRING)
list(JOIN lines "\n" text)
file(WRITE "${manifest}.new" "${text}\n")
file(RENAME "${manifest}.new" "${manifest}")
