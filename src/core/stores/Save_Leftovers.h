#pragma once
#include <QStringList>

// Removes what saves of this program leave when it is killed between writing
// a file and renaming it into place: "<file>.XXXXXX" beside log.dat,
// Alarm.dat, config.xml, the ini files (LastLog.ini too) and acl.dat, and
// user.new. Each removal is a
// console warning. Call it only once this copy is known to be the only one
// running (another copy's save in progress would lose its temporary).
// Answers the paths removed.
QStringList RemoveOwnSaveLeftovers();
