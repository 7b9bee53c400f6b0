/*
 * Turns a client library file into a table of callable function pointers, one table per path.
 * Load() opens the file, looks up each function by its exported name and records in State how far
 * it got. The tables sit in a static hash behind a mutex and are not removed, and the library
 * handle is not closed, so a returned reference and its pointers stay usable for the rest of the
 * run. Callers check State, or the single pointer, before they call through it.
 */
#include "database/MySQL_Library.h"

#include <QHash>
#include <QMutex>
#include <dlfcn.h>
#include <memory>

namespace {

// The pointer type comes from fn itself, so the member's declaration sets the signature. Two
// failed lookups leave missing as "mysql_init, mysql_close".
template <typename F>
bool resolve(void* handle, const char* name, F& fn, QByteArray& missing)
{
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn) {
        if (!missing.isEmpty())
            missing += ", ";
        missing += name;
    }
    return fn != nullptr;
}

} // namespace

TMySQLLibrary& TMySQLLibrary::Load(const QString& path)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<TMySQLLibrary>> libraries;
    QMutexLocker lock(&mutex);
    // A new path gets an empty entry here, filled just below. The reference points into the hash,
    // so it is used only while the lock is held.
    std::shared_ptr<TMySQLLibrary>& lib = libraries[path];
    if (!lib)
        lib = std::make_shared<TMySQLLibrary>();
    if (lib->State == lsReady || lib->State == lsIncomplete)
        return *lib;
    lib->Path = path;
    // RTLD_NOW makes a library with unresolved dependencies fail here instead of at a later call.
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() clears its text when read, so it is fetched once.
        const char* text = dlerror();
        lib->LoadError = text ? QByteArray(text) : QByteArray();
        lib->State = lsFileMissing;
        return *lib;
    }
    QByteArray& m = lib->MissingFunctions;
    m.clear();
    TMySQLLibrary& l = *lib;
    resolve(handle, "mysql_server_init", l.server_init, m);
    resolve(handle, "mysql_init", l.init, m);
    resolve(handle, "mysql_options", l.options, m);
    resolve(handle, "mysql_real_connect", l.real_connect, m);
    resolve(handle, "mysql_close", l.close, m);
    resolve(handle, "mysql_select_db", l.select_db, m);
    resolve(handle, "mysql_real_query", l.real_query, m);
    resolve(handle, "mysql_store_result", l.store_result, m);
    resolve(handle, "mysql_use_result", l.use_result, m);
    resolve(handle, "mysql_fetch_row", l.fetch_row, m);
    resolve(handle, "mysql_fetch_lengths", l.fetch_lengths, m);
    resolve(handle, "mysql_num_fields", l.num_fields, m);
    resolve(handle, "mysql_free_result", l.free_result, m);
    resolve(handle, "mysql_error", l.error, m);
    resolve(handle, "mysql_errno", l.errno_, m);
    resolve(handle, "mysql_get_client_info", l.get_client_info, m);
    resolve(handle, "mysql_real_escape_string", l.real_escape_string, m);
    resolve(handle, "mysql_stmt_init", l.stmt_init, m);
    resolve(handle, "mysql_stmt_prepare", l.stmt_prepare, m);
    resolve(handle, "mysql_stmt_param_count", l.stmt_param_count, m);
    resolve(handle, "mysql_stmt_bind_param", l.stmt_bind_param, m);
    resolve(handle, "mysql_stmt_bind_result", l.stmt_bind_result, m);
    resolve(handle, "mysql_stmt_execute", l.stmt_execute, m);
    resolve(handle, "mysql_stmt_store_result", l.stmt_store_result, m);
    resolve(handle, "mysql_stmt_fetch", l.stmt_fetch, m);
    resolve(handle, "mysql_stmt_fetch_column", l.stmt_fetch_column, m);
    resolve(handle, "mysql_stmt_result_metadata", l.stmt_result_metadata, m);
    resolve(handle, "mysql_stmt_free_result", l.stmt_free_result, m);
    resolve(handle, "mysql_stmt_close", l.stmt_close, m);
    resolve(handle, "mysql_stmt_error", l.stmt_error, m);
    resolve(handle, "mysql_stmt_errno", l.stmt_errno, m);
    resolve(handle, "mysql_stmt_affected_rows", l.stmt_affected_rows, m);
    // Looked up without resolve(), so a library lacking it still becomes lsReady.
    l.get_socket = reinterpret_cast<decltype(l.get_socket)>(dlsym(handle, "mysql_get_socket"));
    l.State = m.isEmpty() ? lsReady : lsIncomplete;
    if (l.server_init)
        l.server_init(0, nullptr, nullptr);
    return l;
}

QByteArray TMySQLLibrary::ClientInfo() const
{
    return get_client_info ? QByteArray(get_client_info()) : QByteArray("unknown");
}
