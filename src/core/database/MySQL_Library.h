#pragma once
// The MySQL/MariaDB client library, loaded at run time with dlopen from a
// configured file (default "libmariadb.so.3"). Only the types come from the
// connector's header; every function is looked up by name, so the program
// starts and runs without a database library installed.
#include <mariadb/mysql.h>

#include <QByteArray>
#include <QString>

struct TMySQLLibrary {
    // 0 not loaded, 1 file missing, 2 loaded but a function is missing, 3 ready.
    enum TState { lsNotLoaded = 0, lsFileMissing = 1, lsIncomplete = 2, lsReady = 3 };

    // mysql_library_init is a macro of the header: the library exports it
    // as mysql_server_init.
    int (*server_init)(int, char**, char**) = nullptr;
    MYSQL* (*init)(MYSQL*) = nullptr;
    int (*options)(MYSQL*, enum mysql_option, const void*) = nullptr;
    MYSQL* (*real_connect)(MYSQL*, const char*, const char*, const char*, const char*, unsigned int,
                           const char*, unsigned long) = nullptr;
    void (*close)(MYSQL*) = nullptr;
    int (*select_db)(MYSQL*, const char*) = nullptr;
    int (*real_query)(MYSQL*, const char*, unsigned long) = nullptr;
    MYSQL_RES* (*store_result)(MYSQL*) = nullptr;
    MYSQL_RES* (*use_result)(MYSQL*) = nullptr;
    MYSQL_ROW (*fetch_row)(MYSQL_RES*) = nullptr;
    unsigned long* (*fetch_lengths)(MYSQL_RES*) = nullptr;
    unsigned int (*num_fields)(MYSQL_RES*) = nullptr;
    void (*free_result)(MYSQL_RES*) = nullptr;
    const char* (*error)(MYSQL*) = nullptr;
    unsigned int (*errno_)(MYSQL*) = nullptr;
    const char* (*get_client_info)() = nullptr;
    unsigned long (*real_escape_string)(MYSQL*, char*, const char*, unsigned long) = nullptr;
    MYSQL_STMT* (*stmt_init)(MYSQL*) = nullptr;
    int (*stmt_prepare)(MYSQL_STMT*, const char*, unsigned long) = nullptr;
    unsigned long (*stmt_param_count)(MYSQL_STMT*) = nullptr;
    my_bool (*stmt_bind_param)(MYSQL_STMT*, MYSQL_BIND*) = nullptr;
    my_bool (*stmt_bind_result)(MYSQL_STMT*, MYSQL_BIND*) = nullptr;
    int (*stmt_execute)(MYSQL_STMT*) = nullptr;
    int (*stmt_store_result)(MYSQL_STMT*) = nullptr;
    int (*stmt_fetch)(MYSQL_STMT*) = nullptr;
    int (*stmt_fetch_column)(MYSQL_STMT*, MYSQL_BIND*, unsigned int, unsigned long) = nullptr;
    MYSQL_RES* (*stmt_result_metadata)(MYSQL_STMT*) = nullptr;
    my_bool (*stmt_free_result)(MYSQL_STMT*) = nullptr;
    my_bool (*stmt_close)(MYSQL_STMT*) = nullptr;
    const char* (*stmt_error)(MYSQL_STMT*) = nullptr;
    unsigned int (*stmt_errno)(MYSQL_STMT*) = nullptr;
    my_ulonglong (*stmt_affected_rows)(MYSQL_STMT*) = nullptr;
    // Optional (not counted as missing): the connection's socket, which a
    // cancel shuts down to end a statement that waits for the server.
    my_socket (*get_socket)(MYSQL*) = nullptr;

    TState State = lsNotLoaded;
    QString Path;
    QByteArray LoadError; // dlerror() text of the last failed load
    QByteArray MissingFunctions;

    // The library of a path, loaded once per path for the run (a library
    // that failed to load is tried again at the next call).
    static TMySQLLibrary& Load(const QString& path);
    QByteArray ClientInfo() const;
};
