/*
 * Tests how API keys are saved, read, replaced and removed in the desktop's Secret Service. The
 * tests work through KeychainStore, while itemCount() asks the service directly through libsecret,
 * so a duplicate or leftover item shows even when reading looks right. init() empties every slot
 * before each test, which lets the tests assume a clean store. One test starts this program again
 * as a child without a session bus, and the set-up functions step aside there. The last test locks
 * the keyring, so nothing that needs an open one may follow it.
 */
#include "Engine/AI/KeychainStore.h"
#include "Platform/SecretStore.h"
#include "TestSupport.h"
#include "WithoutSessionBus.h"

#include <QElapsedTimer>
#include <QTest>

#include <libsecret/secret.h>

using namespace Qt::StringLiterals;

// Runs inside a private session bus with an unlocked keyring (tests/support/with-secret-service.sh).

namespace {

const QString service = QString::fromUtf16(KeychainStore::service);

// How many items the Secret Service holds for one account of our service, found independently of
// the code under test.
int itemCount(const QString &account)
{
    // The flag makes the search ignore the schema name and match on the two attributes alone, so
    // an item stored under any schema is counted.
    static const SecretSchema anySchema = {
        "any", SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    GError *error = nullptr;
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    // Without SECRET_SEARCH_ALL at most one match would come back and duplicates would stay
    // hidden. The attribute list ends with a nullptr.
    GList *items = secret_password_search_sync(&anySchema, SECRET_SEARCH_ALL, nullptr, &error, "service",
                                               serviceText.constData(), "account", accountText.constData(), nullptr);
    if (error) {
        g_error_free(error);
        // The tests expect 0 or 1, so -1 makes a failed search fail the comparison instead of
        // passing as an empty store.
        return -1;
    }
    const int count = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

QList<APIKeySlot> allSlots()
{
    QList<APIKeySlot> slots;
    for (AIAPIProvider provider : Enums::allCases<AIAPIProvider>()) {
        slots.append(APIKeySlot::directAPI(provider));
    }
    slots.append(APIKeySlot::openRouter());
    return slots;
}

} // namespace

class TestKeychainStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The child has no session bus, so the check below would stop it before its one test could
        // run.
        if (WithoutSessionBus::isChild("PAGORA_KEYCHAIN_CHILD")) {
            return;
        }
        TestSupport::initTestEnvironment();
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run through with-secret-service.sh");
    }

    void init()
    {
        if (WithoutSessionBus::isChild("PAGORA_KEYCHAIN_CHILD")) {
            return;
        }
        // Saving an empty key deletes the item. In the child this very call throws, which is why
        // init() returns early there.
        for (const APIKeySlot &slot : allSlots()) {
            KeychainStore::saveAPIKey(QString(), slot);
        }
    }

    // The account text is what a stored key is looked up by. If it changed, keys saved earlier
    // would no longer be found.
    void slotAccounts()
    {
        QCOMPARE(APIKeySlot::directAPI(AIAPIProvider::anthropic).account(), u"directAPI.anthropic"_s);
        QCOMPARE(APIKeySlot::directAPI(AIAPIProvider::openAI).account(), u"directAPI.openAI"_s);
        QCOMPARE(APIKeySlot::directAPI(AIAPIProvider::grok).account(), u"directAPI.grok"_s);
        QCOMPARE(APIKeySlot::directAPI(AIAPIProvider::gemini).account(), u"directAPI.gemini"_s);
        QCOMPARE(APIKeySlot::openRouter().account(), u"openRouter"_s);
    }

    void savedKeysAreReadBackPerSlot()
    {
        // Saving to all slots before reading any of them shows a slot that overwrites another,
        // since each key carries its index.
        const QList<APIKeySlot> slots = allSlots();
        for (int i = 0; i < slots.size(); ++i) {
            // Stored exactly as given: no trimming, any characters.
            KeychainStore::saveAPIKey(u" sk-%1-ключ "_s.arg(i), slots.at(i));
        }
        for (int i = 0; i < slots.size(); ++i) {
            QCOMPARE(KeychainStore::readAPIKey(slots.at(i)), std::optional<QString>(u" sk-%1-ключ "_s.arg(i)));
            QCOMPARE(itemCount(slots.at(i).account()), 1);
        }
    }

    void absentSlotReadsAsNone()
    {
        KeychainStore::saveAPIKey(u"only-anthropic"_s, APIKeySlot::directAPI(AIAPIProvider::anthropic));
        QCOMPARE(KeychainStore::readAPIKey(APIKeySlot::directAPI(AIAPIProvider::gemini)), std::nullopt);
        QCOMPARE(KeychainStore::readAPIKey(APIKeySlot::openRouter()), std::nullopt);
    }

    void savingAgainReplacesTheItem()
    {
        const APIKeySlot slot = APIKeySlot::directAPI(AIAPIProvider::openAI);
        KeychainStore::saveAPIKey(u"first"_s, slot);
        KeychainStore::saveAPIKey(u"second"_s, slot);
        QCOMPARE(KeychainStore::readAPIKey(slot), std::optional<QString>(u"second"_s));
        QCOMPARE(itemCount(slot.account()), 1);
    }

    void emptyKeyRemovesTheItem()
    {
        const APIKeySlot slot = APIKeySlot::openRouter();
        KeychainStore::saveAPIKey(u"sk-or"_s, slot);
        KeychainStore::saveAPIKey(QString(), slot);
        QCOMPARE(KeychainStore::readAPIKey(slot), std::nullopt);
        QCOMPARE(itemCount(slot.account()), 0);
        // Removing again, with no item left, is not a failure either.
        KeychainStore::saveAPIKey(QString(), slot);
        QCOMPARE(itemCount(slot.account()), 0);
    }

    void dataThatIsNotUTF8ReadsAsNone()
    {
        const APIKeySlot slot = APIKeySlot::directAPI(AIAPIProvider::grok);
        // The bytes 0xff and 0xfe never occur in UTF-8. They are written through SecretStore
        // because saveAPIKey() takes a QString and could not produce them.
        QCOMPARE(SecretStore::store(service, slot.account(), "\xff\xfe\xfd").status,
                 SecretStore::Result::Status::success);
        QCOMPARE(KeychainStore::readAPIKey(slot), std::nullopt);
    }

    // Without any session bus every operation fails with a KeychainError: no crash, no hang.
    void withoutSessionBusEveryOperationFails()
    {
        // This function runs in two processes. The parent skips this branch and starts the child
        // with the function's name and the variable's name, so both strings must match the slot
        // and the isChild() calls. The last call shows that removing a key also reports the
        // missing bus.
        if (WithoutSessionBus::isChild("PAGORA_KEYCHAIN_CHILD")) {
            const APIKeySlot slot = APIKeySlot::directAPI(AIAPIProvider::anthropic);
            QVERIFY_THROWS_EXCEPTION(KeychainError, KeychainStore::readAPIKey(slot));
            QVERIFY_THROWS_EXCEPTION(KeychainError, KeychainStore::saveAPIKey(u"key"_s, slot));
            QVERIFY_THROWS_EXCEPTION(KeychainError, KeychainStore::saveAPIKey(QString(), slot));
            return;
        }
        const QString problem = WithoutSessionBus::runChild(u"withoutSessionBusEveryOperationFails"_s, u"PAGORA_KEYCHAIN_CHILD"_s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Runs last: afterwards the collection stays locked.
    void lockedCollectionIsAnErrorWithinTheTimeout()
    {
        const APIKeySlot slot = APIKeySlot::directAPI(AIAPIProvider::gemini);
        // An item has to exist before the lock, so that the later failure comes from the lock and
        // not from an empty slot.
        KeychainStore::saveAPIKey(u"before-lock"_s, slot);

        GError *error = nullptr;
        SecretService *secretService = secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error);
        QVERIFY(secretService);
        SecretCollection *collection =
            secret_collection_for_alias_sync(secretService, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr,
                                             &error);
        QVERIFY(collection);
        GList *objects = g_list_append(nullptr, collection);
        QVERIFY(secret_service_lock_sync(secretService, objects, nullptr, nullptr, &error) >= 0);
        // This frees the list node alone; the collection is still owned here and is released
        // separately.
        g_list_free(objects);
        g_object_unref(collection);
        g_object_unref(secretService);

        const auto previous = SecretStore::timeout();
        // The shorter timeout keeps the test quick. Two calls at 5 seconds each come to 10, well
        // inside the 30 seconds allowed at the end.
        SecretStore::setTimeout(std::chrono::seconds(5));
        QElapsedTimer clock;
        clock.start();
        bool failed = false;
        try {
            KeychainStore::readAPIKey(slot);
        } catch (const KeychainError &) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY_THROWS_EXCEPTION(KeychainError, KeychainStore::saveAPIKey(u"after-lock"_s, slot));
        SecretStore::setTimeout(previous);
        QVERIFY(clock.elapsed() < 30000);
    }
};

QTEST_GUILESS_MAIN(TestKeychainStore)
#include "tst_KeychainStore.moc"
