/*
 * Reads, stores and deletes password items through libsecret's blocking calls. Each operation
 * converts its names to UTF-8, starts a Deadline, passes that object's cancellable to the library
 * and turns the outcome into a Result. A GError goes through failure(), which also frees it, and a
 * C++ exception is caught at the function's edge and becomes unexpectedFailure(). The operations
 * share no state except the time limit, which each one reads when it starts.
 */
#include "SecretStore.h"

#include <libsecret/secret.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace SecretStore {

namespace {

// Kept as a plain count of milliseconds (60 seconds is 60000) so that one thread can change it
// while another starts an operation.
std::atomic<std::chrono::milliseconds::rep> g_timeoutMs{std::chrono::milliseconds(std::chrono::seconds(60)).count()};

// Items are matched by service and account only, like generic passwords elsewhere, so the schema
// name is not part of the match.
const SecretSchema *schema()
{
    // Static because callers get a pointer to it. The attribute names must equal the strings
    // passed in the calls below, and the entry with the null name ends the list.
    static const SecretSchema itemSchema = {
        "com.local.pagora.GenericPassword",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &itemSchema;
}

// Cancels the operation in flight when the service has not answered in time, so a prompt that
// can never be shown (no display) or a stuck service cannot block the caller for ever.
class Deadline
{
public:
    // The limit is read once, on the constructing thread, so a later setTimeout() does not move a
    // deadline already running.
    Deadline()
        : m_cancellable(g_cancellable_new())
        , m_watcher([this, limit = std::chrono::milliseconds(g_timeoutMs.load())] {
            std::unique_lock lock(m_mutex);
            // Returns false only when the limit has passed with m_done still unset. If the
            // operation ended before this thread got here, the predicate is already true and
            // nothing is cancelled.
            if (!m_finished.wait_for(lock, limit, [this] { return m_done; })) {
                g_cancellable_cancel(m_cancellable);
            }
        })
    {
    }

    // Ends the watcher early, so a quick operation does not sit out the rest of the limit.
    ~Deadline()
    {
        {
            // The flag is set under the mutex so that the change cannot fall between the watcher's
            // check and its sleep, where the notification would be lost.
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_all();
        // The join must come before the unref, because the watcher may still be using the
        // cancellable.
        m_watcher.join();
        g_object_unref(m_cancellable);
    }

    // The watcher holds `this`, so the object has to stay where it was built.
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    // Borrowed: the pointer is valid only while this Deadline lives.
    GCancellable *cancellable() const { return m_cancellable; }

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    GCancellable *m_cancellable;
    // Declared last because members are initialised in this order and the thread starts at once,
    // using the mutex, the condition, the flag and the cancellable.
    std::thread m_watcher;
};

// Takes ownership of the error and frees it. A null error is allowed and gives `failed` with code
// 0 and an empty message.
Result failure(GError *error)
{
    Result result;
    result.status = Result::Status::failed;
    if (error) {
        result.errorCode = error->code;
        result.errorMessage = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    return result;
}

// For C++ exceptions, such as a watcher thread that cannot be started; there is no GError to take
// a code from, so the code is -1.
Result unexpectedFailure()
{
    return {.status = Result::Status::failed, .errorCode = -1, .errorMessage = u"Secret Service call failed"_s};
}

} // namespace

ReadResult read(const QString &service, const QString &account)
{
    try {
        const QByteArray serviceText = service.toUtf8();
        const QByteArray accountText = account.toUtf8();
        // One deadline covers both calls below: if connecting takes 20 of 60 seconds, the search
        // has 40 left.
        Deadline deadline;
        ReadResult result;
        GError *error = nullptr;
        SecretService *secretService = secret_service_get_sync(SECRET_SERVICE_NONE, deadline.cancellable(), &error);
        if (!secretService) {
            // Assigns only the Result part, so `data` stays empty on failure.
            static_cast<Result &>(result) = failure(error);
            return result;
        }
        GHashTable *attributes = secret_attributes_build(schema(), "service", serviceText.constData(), "account",
                                                         accountText.constData(), nullptr);
        // Searched item by item rather than with the password shortcut, which reports an item in a
        // collection that stays locked as no item at all.
        GList *items = secret_service_search_sync(secretService, schema(), attributes,
                                                  static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK
                                                                                 | SECRET_SEARCH_LOAD_SECRETS),
                                                  deadline.cancellable(), &error);
        // Both are released before the error check so that every return below is covered.
        g_hash_table_unref(attributes);
        g_object_unref(secretService);
        if (error) {
            g_list_free_full(items, g_object_unref);
            static_cast<Result &>(result) = failure(error);
            return result;
        }
        // No items and no error means that the search worked and matched nothing, which is why the
        // error is tested first.
        if (!items) {
            result.status = Result::Status::itemNotFound;
            return result;
        }
        // Without SECRET_SEARCH_ALL the search returns at most one match, so the head of the list
        // is the whole answer.
        auto *item = static_cast<SecretItem *>(items->data);
        const bool locked = secret_item_get_locked(item);
        SecretValue *value = locked ? nullptr : secret_item_get_secret(item);
        if (value) {
            gsize length = 0;
            const gchar *bytes = secret_value_get(value, &length);
            // Copied with its explicit length, so zero bytes inside a secret survive, and copied
            // before the value that owns the bytes is released. A secret of length 0 is a success
            // with empty data.
            result.data = QByteArray(bytes, static_cast<qsizetype>(length));
            secret_value_unref(value);
        } else {
            // An item that cannot be unlocked, or one that came without its secret.
            result.status = Result::Status::failed;
            result.errorCode = locked ? SECRET_ERROR_IS_LOCKED : 0;
            result.errorMessage = locked ? u"The item is locked."_s : u"The item holds no secret."_s;
        }
        g_list_free_full(items, g_object_unref);
        return result;
    } catch (...) {
        ReadResult result;
        static_cast<Result &>(result) = unexpectedFailure();
        return result;
    }
}

Result store(const QString &service, const QString &account, const QByteArray &secret)
{
    try {
        const QByteArray serviceText = service.toUtf8();
        const QByteArray accountText = account.toUtf8();
        // The label is what keyring managers show; it names the item, never the secret.
        const QByteArray label = (u"Pagora: "_s + account).toUtf8();
        // The length is passed along, so the secret may hold any bytes, as read() expects.
        SecretValue *value = secret_value_new(secret.constData(), secret.size(), "text/plain");
        Deadline deadline;
        GError *error = nullptr;
        // Storing under the same attributes replaces the existing item instead of adding a second.
        const gboolean stored = secret_password_store_binary_sync(
            schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value, deadline.cancellable(), &error, "service",
            serviceText.constData(), "account", accountText.constData(), nullptr);
        secret_value_unref(value);
        // A false return without an error still counts as a failure, since failure() accepts null.
        if (!stored || error) {
            return failure(error);
        }
        return {};
    } catch (...) {
        return unexpectedFailure();
    }
}

Result remove(const QString &service, const QString &account)
{
    try {
        const QByteArray serviceText = service.toUtf8();
        const QByteArray accountText = account.toUtf8();
        Deadline deadline;
        GError *error = nullptr;
        const gboolean removed = secret_password_clear_sync(schema(), deadline.cancellable(), &error, "service",
                                                            serviceText.constData(), "account",
                                                            accountText.constData(), nullptr);
        // Must be tested before `removed`, which is false both on an error and when nothing
        // matched.
        if (error) {
            return failure(error);
        }
        Result result;
        result.status = removed ? Result::Status::success : Result::Status::itemNotFound;
        return result;
    } catch (...) {
        return unexpectedFailure();
    }
}

void setTimeout(std::chrono::milliseconds limit)
{
    // Applies to operations started from now on.
    g_timeoutMs.store(limit.count());
}

std::chrono::milliseconds timeout()
{
    return std::chrono::milliseconds(g_timeoutMs.load());
}

} // namespace SecretStore
