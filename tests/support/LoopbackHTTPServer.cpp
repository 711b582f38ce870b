/*
 * A small HTTP server on the loopback address that records requests and answers as a test has set
 * it up. Incoming bytes are gathered per socket until a request is complete, then it is stored and
 * the chosen behaviour decides the reply. One request is handled per connection.
 */
#include "LoopbackHTTPServer.h"

#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

// Gives an empty value for a missing header as well as for an empty one; hasHeader tells them
// apart.
QByteArray LoopbackHTTPServer::Request::header(const QByteArray &name) const
{
    const int index = headerIndex(name);
    return index < 0 ? QByteArray() : headers.at(index).second;
}

bool LoopbackHTTPServer::Request::hasHeader(const QByteArray &name) const
{
    return headerIndex(name) >= 0;
}

// Ignores case and returns the first match when a header is repeated, or -1.
int LoopbackHTTPServer::Request::headerIndex(const QByteArray &name) const
{
    for (int i = 0; i < headers.size(); ++i) {
        if (headers.at(i).first.compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

LoopbackHTTPServer::LoopbackHTTPServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket); });
        }
    });
    // No port is given, so the system picks a free one, which baseURL reads back.
    m_server.listen(QHostAddress::LocalHost);
    setResponse(200, "{}");
}

QUrl LoopbackHTTPServer::baseURL() const
{
    return QUrl(u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()));
}

void LoopbackHTTPServer::setResponse(int status, const QByteArray &body, const QByteArray &contentType)
{
    m_response = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + contentType
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void LoopbackHTTPServer::handle(QTcpSocket *socket)
{
    // Wait for the whole request: the header block, then as many body bytes as announced.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // A request may arrive in several pieces, so the bytes so far are kept on the socket.
    socket->setProperty("buffer", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0 || socket->property("handled").toBool()) {
        return;
    }
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
    }
    // A missing or unreadable length counts as 0, so such a request is complete after its headers.
    contentLength = request.header("Content-Length").toLongLong();
    // The 4 is the blank line's "\r\n\r\n". With headerEnd 100 and a length of 10, 114 bytes are
    // needed.
    if (buffer.size() - headerEnd - 4 < contentLength) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, contentLength);
    socket->setProperty("handled", true);
    m_requests.append(request);

    switch (m_behaviour) {
    case Behaviour::respond:
        socket->write(m_response);
        socket->disconnectFromHost();
        break;
    // The connection stays open without an answer.
    case Behaviour::stall:
        break;
    case Behaviour::trickle: {
        // Announces 100000 bytes but sends one every 50 ms, so the body would take 5000 seconds.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        timer->start(50);
        break;
    }
    }
}
