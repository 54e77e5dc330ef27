#pragma once
// DURozoDevu: the client installation's download library, a loadable module (DURozoDevu.so, asked
// for as "DURozoDevu.dll") with plain C entry points. It brings newer copies of server work modules
// to the workstation: compare a server stamp with the local file, download a zipped copy over
// HTTP(S) or from a file: URL (libcurl), unpack it (libzip). docs/downloads.md has the whole
// contract.
//
// Texts in are UTF-8, NUL-terminated; null reads as "". Error buffers are DURozoDevuErrorSize (256)
// bytes; the library writes at most that many, the terminating NUL included, and cuts on a
// character boundary. Nothing is thrown across the boundary, nothing is written to the terminal.
// Calls from several threads are independent.
//
// Stamps: the digits of the text are read as yyyymmddhhnnss in local time ("2026-12-12 22:30:05",
// "20261212223005"); 12 digits leave the seconds 0, 8 digits mean midnight of that day.

#ifdef __cplusplus
extern "C" {
#endif

#define DUROZODEVU_API __attribute__((visibility("default")))

// Non-zero when LocalFile must be downloaded: it is missing, or it was last modified before the
// stamp. An unreadable stamp asks for a download only when the file is missing.
DUROZODEVU_API int CompareFileToDown(const char* stamp, const char* localFile);
// The same answer; Reason (256 bytes, may be null) says why: "missing", "older", "current" or
// "stamp unreadable".
DUROZODEVU_API int CompareFileToDownEx(const char* stamp, const char* localFile, char* reason);
// CompareFileToDown with the stamp of a file description ("<Modify>..</Modify>" or
// "Modify = '..'").
DUROZODEVU_API int NeedDownLoad(const char* description, const char* localFile);

// Downloads Remote and stores it as LocalFile. Non-zero once the whole file is stored.
//   Retries        further attempts after a transient failure (no connection, time-out, HTTP 5xx);
//                  0 = one attempt. The caller of the update asks the user instead.
//   Proxy          the proxy URL; "" = libcurl's default (the *_proxy environment variables).
//   Product        the product key, sent as the first word of the User-Agent ("PLQT DURozoDevu/1").
//   Timeout        seconds the whole transfer may take, as text ("60"); empty, unreadable or not
//                  positive gives 60. Connecting may take at most 15 of them.
//   Remote         http://, https:// or file: URL, or an absolute path ("\" read as "/"). A file
//                  name that does not exist exactly is looked up ignoring case, component by
//                  component, as the publishing side names files in any case. Other schemes and
//                  network share names are refused. Redirects are followed to http(s) only.
//   LocalFile      written through a temporary file in the same folder, renamed over LocalFile only
//                  when complete: a failed transfer leaves the old file and no partial one.
//   BytesStored    out (may be null): the size stored; 0 after a failure.
//   Error          out (may be null): the reason of a failure ("HTTP status 404", libcurl's text).
//   Status         out (may be null): the HTTP status of the last answer; 0 for files.
//   LimitMegabytes the largest file accepted, in megabytes; 0 = no limit.
DUROZODEVU_API int DURozoDevuFileEx(int retries, const char* proxy, const char* product, const char* timeout,
                                    const char* remote, const char* localFile, long long* bytesStored,
                                    char* error, int* status, int limitMegabytes);

// Unpacks every file of ZipFile into Folder (created when missing). Non-zero once all are in place.
// Entries are unpacked into a temporary folder inside Folder first and moved into place only when
// every one was written, so a broken archive replaces nothing. An entry whose name leaves Folder
// ("../x", an absolute name, a drive name) or that is a link refuses the whole archive.
// Error (256 bytes, may be null) gets the reason; FilesWritten (may be null) the files moved.
DUROZODEVU_API int UnZipFilesOrDir(const char* zipFile, const char* folder, char* error, int* filesWritten);

// The entry names of ZipFile, one per line ("\n" after each), into Buffer of Size bytes. Answers
// the number of entries, or -1 when the archive cannot be read or the list does not fit.
DUROZODEVU_API int UnZipFilesList(const char* zipFile, char* buffer, int size);
// The same as XML: <Files><File Name=".." Size=".." Modify="yyyymmddhhnnss"/>...</Files>.
DUROZODEVU_API int UnZipFilesXML(const char* zipFile, char* buffer, int size);
// The description a publishing side gives of a file: "<Modify>yyyy-mm-dd hh:nn:ss</Modify><Path>"
// + FileName + "</Path>", its modification time in local time. Answers 1, or 0 when the file is
// missing or the text does not fit into Buffer.
DUROZODEVU_API int GetFileList(const char* fileName, char* buffer, int size);

#ifdef __cplusplus
}
#endif
