#!/usr/bin/python3
"""Prints the stored form of an access word for "Passwords.ini":

    /usr/bin/python3 tools/password_hash.py WORD

gives  pbkdf2-sha256$ROUNDS$SALT$HASH  (salt and hash in hex), to be put in

    [Passwords]
    AccessWord1=pbkdf2-sha256$...

Access words are compared in upper case, so the word is upper-cased (ASCII
letters) before it is hashed; its bytes are Windows-1252. The salt is random,
so every run prints another value for the same word. Neither the word nor the
value is written anywhere else.
"""
import hashlib
import os
import sys

ROUNDS = 20000
SALT_BYTES = 16
HASH_BYTES = 32


def upper_ascii(word):
    return "".join(c.upper() if "a" <= c <= "z" else c for c in word)


def stored_value(word, salt, rounds=ROUNDS):
    data = upper_ascii(word).encode("cp1252")
    digest = hashlib.pbkdf2_hmac("sha256", data, salt, rounds, HASH_BYTES)
    return "pbkdf2-sha256$%d$%s$%s" % (rounds, salt.hex(), digest.hex())


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: password_hash.py WORD\n")
        return 2
    try:
        print(stored_value(argv[1], os.urandom(SALT_BYTES)))
    except UnicodeEncodeError:
        sys.stderr.write("password_hash.py: the word has characters outside Windows-1252\n")
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
