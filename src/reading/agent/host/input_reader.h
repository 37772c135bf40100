#pragma once

class RequestQueue;

// Reads framed requests from stdin until it closes; runs on its own thread and never calls the engine.
void readRequests(int fd, RequestQueue& queue);
