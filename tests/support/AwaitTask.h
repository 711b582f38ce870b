/*
 * Lets synchronous test code wait for a QCoro task: awaitTask runs it and returns an Awaited
 * holding either the value or the exception.
 */
#pragma once

#include "Models/PagoraError.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QString>

#include <exception>
#include <optional>

// Runs a task to its end in a nested event loop and keeps its value or its failure.
template <typename T>
struct Awaited {
    std::optional<T> value;
    std::exception_ptr error;

    // The failure's description, empty when the task succeeded.
    QString errorText() const
    {
        if (!error) {
            return {};
        }
        try {
            std::rethrow_exception(error);
        } catch (const PagoraError &e) {
            return e.localizedDescription();
        } catch (...) {
            return QStringLiteral("(not a PagoraError)");
        }
    }

    // Catches by reference, so an error of a type derived from E matches too. Success gives false.
    template <typename E>
    bool failedWith() const
    {
        if (!error) {
            return false;
        }
        try {
            std::rethrow_exception(error);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

template <typename T>
Awaited<T> awaitTask(QCoro::Task<T> task)
{
    Awaited<T> result;
    QEventLoop loop;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        try {
            result.value = co_await std::move(task);
        } catch (...) {
            result.error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = run();
    // A task that never suspends is already done here. Its quit() came before the loop started and
    // would have no effect, so exec() would not return.
    if (!done) {
        loop.exec();
    }
    return result;
}
