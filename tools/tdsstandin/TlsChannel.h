// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QByteArray>
#include <QString>

#include <gnutls/gnutls.h>

// The stand-in's certificate: a key and a self-signed certificate made at start, as SQL
// Server makes one when no certificate is configured. Weak: 1024-bit RSA signed with SHA-1,
// what an unpatched SQL Server 2008 R2 serves.
class TlsCredentials
{
public:
    TlsCredentials() = default;
    ~TlsCredentials();
    TlsCredentials(const TlsCredentials &) = delete;
    TlsCredentials &operator=(const TlsCredentials &) = delete;

    bool create(bool weak, QString *error = nullptr);
    gnutls_certificate_credentials_t get() const { return m_credentials; }

private:
    gnutls_certificate_credentials_t m_credentials = nullptr;
};

// One server-side TLS session over memory buffers, so that the handshake can travel inside
// TDS PRELOGIN packets and the records afterwards straight over the socket.
class TlsChannel
{
public:
    // maxVersion: "1.0", "1.1" or "1.2".
    TlsChannel(const TlsCredentials &credentials, const QString &maxVersion);
    ~TlsChannel();
    TlsChannel(const TlsChannel &) = delete;
    TlsChannel &operator=(const TlsChannel &) = delete;

    void feed(const QByteArray &ciphertext) { m_in += ciphertext; }
    // False with error when the handshake failed; else done says whether it is complete.
    bool handshake(bool *done, QString *error = nullptr);
    // What the session wants sent, handshake or records.
    QByteArray takeOutput();
    // Every whole record fed so far, decrypted; false with error when the peer broke TLS.
    bool decrypt(QByteArray *plaintext, QString *error = nullptr);
    bool encrypt(const QByteArray &plaintext, QString *error = nullptr);
    // "TLS1.2" and the like, once the handshake is done.
    QString version() const;

private:
    static ssize_t pull(gnutls_transport_ptr_t self, void *data, size_t size);
    static ssize_t push(gnutls_transport_ptr_t self, const void *data, size_t size);

    gnutls_session_t m_session = nullptr;
    QByteArray m_in;
    QByteArray m_out;
    bool m_ready = false;
};
