#pragma once
// The kill tests' children: a program started with its standard output on a pipe, counted as
// ready once it has written its first byte (its first save is done).
#include <QByteArray>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// Starts `program` with `args` and waits for its first byte; the child's id, or 0 when it could
// not start or ended before writing.
inline pid_t StartReadyChild(const char *program, const std::vector<QByteArray> &args)
{
    int out[2];
    if (::pipe(out) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const QByteArray &a : args) argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const bool started = posix_spawn(&child, program, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char ready = 0;
    const bool told = started && ::read(out[0], &ready, 1) == 1;
    ::close(out[0]);
    return told ? child : 0;
}
