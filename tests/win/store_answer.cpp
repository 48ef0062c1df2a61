// Prints the Linux store's answer to one request, so the tests of the Windows
// program compare what it serves with it. Built for the build machine.
//   store_answer <url> <body file>
// writes the body to <body file> and prints, one per line:
//   status <code>
//   content-type <type>
//   allow-origin <origin>
//   served <table path>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "store/document_request.hpp"
#include "store/document_table.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: store_answer <url> <body file>\n";
    return 2;
  }
  const torkvane::store::Response response =
      torkvane::store::answer_request(torkvane::store::ui_documents(), "http://torkvane.localhost", argv[1]);
  std::ofstream body(argv[2], std::ios::binary);
  body.write(reinterpret_cast<const char*>(response.body.data()), static_cast<std::streamsize>(response.body.size()));
  if (!body) {
    std::cerr << "store_answer: cannot write " << argv[2] << '\n';
    return 1;
  }
  std::cout << "status " << response.status << '\n'
            << "content-type " << response.content_type << '\n'
            << "allow-origin " << response.allow_origin << '\n'
            << "served " << response.served_path << '\n';
  return 0;
}
