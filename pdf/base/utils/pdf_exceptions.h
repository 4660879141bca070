#pragma once

#include <exception>
#include <stdexcept>
#include <string>

// An engine error with a user message.
class EdxPDFException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A silent stop of parsing or decoding, turned into a fallback by the layer that started it.
class EdxPDFAbortException : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// The user stopped the work (a cancel callback said so). Like out of memory,
// it passes through every per-command and per-object skip.
class EdxPDFCanceledException : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation canceled"; }
};

// A wrong password or an encryption that cannot be handled.
class EdxPDFEncryptionException : public EdxPDFException {
 public:
  using EdxPDFException::EdxPDFException;
};
