#pragma once
// A FIFO without a writer: a reader that opens it blocks until a writer comes. Tests hand a
// FIFO's name to readers that must refuse it, and fail (instead of hanging) when one blocks.
#include <QFile>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

class TFifo {
public:
    explicit TFifo(QString path) : Path(std::move(path)) { Made = ::mkfifo(QFile::encodeName(Path).constData(), 0600) == 0; }
    ~TFifo() { ::unlink(QFile::encodeName(Path).constData()); }
    TFifo(const TFifo &) = delete;
    TFifo &operator=(const TFifo &) = delete;

    // Runs `call` on a thread and waits a few seconds for it. A call still blocked then is set
    // free by a writer that opens and closes the FIFO; the answer is false.
    template <class Call> bool FinishesInTime(Call call, int seconds = 5)
    {
        auto done = std::async(std::launch::async, call);
        if (done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready) {
            done.get();
            return true;
        }
        while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            const int fd = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        }
        done.get();
        return false;
    }

    QString Path;
    bool Made = false;
};
